// How long the player waits for the speech of an MP3 whose first bytes it could not read: the
// start that the element's length beyond the speech shows, at the rate it fits.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startDelayMs } from "../../web/delay.js";

test("without the first bytes, the start is taken from the length the browser gives", () => {
  const cases = [
    // [duration in s, speech in ms, the start waited for in ms]
    [2.0601, 2000, 50.1],   // 22,050 Hz: the encoder's and decoder's 1,105 samples, 10 ms padding
    [2.0891, 2000, 69.1],   // 16,000 Hz
    [2.150, 2000, 138.1],   // 8,000 Hz
    [2.010, 2000, 0],       // the browser removed the start: only padding is left
    [NaN, 2000, 50.1],      // no length yet: the start at 22,050 Hz
  ];
  for (const [duration, speech, expected] of cases)
    assert.equal(startDelayMs(null, duration, speech).toFixed(1), expected.toFixed(1), `${duration}`);
});
