// The silence that an MP3 begins with. The encoder primes its first frame with samples of its
// own (LAME: 576), and decoding adds 529 more; the viseme log is timed on the speech itself. A
// browser that plays this start moves the speech later than the log says, unless it removes
// the start itself, as some do from the LAME tag of the first frame.
const DECODER_DELAY = 529;
const ENCODER_DELAY = 576;
const RATES = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };

// What the first frame of the bytes `b` tells: {rate, samplesPerFrame, frames, encoderDelay,
// padding}; frames, encoderDelay and padding are null when the frame has no Info and LAME tag.
// Null when the bytes begin with no MPEG audio layer III frame.
export function mp3Start(b) {
  let at = 0;
  if (b.length >= 10 && b[0] === 0x49 && b[1] === 0x44 && b[2] === 0x33) {  // an ID3v2 tag
    at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
    if (b[5] & 0x10) at += 10;
  }
  if (at + 4 > b.length || b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) return null;
  const version = (b[at + 1] >> 3) & 3;     // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
  const layer = (b[at + 1] >> 1) & 3;       // 1 layer III
  const rateIndex = (b[at + 2] >> 2) & 3;
  if (version === 1 || layer !== 1 || rateIndex === 3) return null;
  const found = { rate: RATES[version][rateIndex], samplesPerFrame: version === 3 ? 1152 : 576,
                  frames: null, encoderDelay: null, padding: null };
  // The Info (or Xing) tag follows the side information, within the first bytes of the frame.
  for (let i = at + 4; i + 8 <= Math.min(b.length, at + 64); i++) {
    const tag = String.fromCharCode(b[i], b[i + 1], b[i + 2], b[i + 3]);
    if (tag !== "Info" && tag !== "Xing") continue;
    const flags = b[i + 7];
    let p = i + 8;
    if (flags & 1) {
      if (p + 4 > b.length) return found;
      found.frames = ((b[p] << 24) | (b[p + 1] << 16) | (b[p + 2] << 8) | b[p + 3]) >>> 0;
      p += 4;
    }
    if (flags & 2) p += 4;
    if (flags & 4) p += 100;
    if (flags & 8) p += 4;
    // The LAME tag: the encoder's name, then at byte 21 the delay and padding, 12 bits each.
    if (p + 24 <= b.length && String.fromCharCode(b[p], b[p + 1], b[p + 2], b[p + 3]) === "LAME") {
      found.encoderDelay = (b[p + 21] << 4) | (b[p + 22] >> 4);
      found.padding = ((b[p + 22] & 0x0f) << 8) | b[p + 23];
    }
    break;
  }
  return found;
}

// How many milliseconds of the start the browser plays before the speech: `start` is what
// mp3Start found (null: nothing known), `duration` the element's duration in seconds, and
// `logEnd` the end of the viseme log in milliseconds, which is the length of the speech.
export function startDelayMs(start, duration, logEnd) {
  if (!start) return unknownStartMs(duration, logEnd);
  const rate = start.rate;
  const delay = (start.encoderDelay !== null ? start.encoderDelay : ENCODER_DELAY) + DECODER_DELAY;
  if (!rate) return 0;
  const delayMs = (1000 * delay) / rate;
  if (!(duration > 0)) return delayMs;
  const heard = duration * 1000;
  // The lengths the element may have with the start left in, and with it removed: the speech
  // alone or with the encoder's start and end padding (from the tag's count of frames), or,
  // without a tag, the speech as long as its viseme log.
  const kept = [];
  const removed = [];
  if (start.frames !== null && start.encoderDelay !== null) {
    const all = (1000 * start.frames * start.samplesPerFrame) / rate;
    const speech = all - (1000 * (start.encoderDelay + start.padding)) / rate;
    kept.push(all, speech + delayMs);
    removed.push(all - delayMs, speech);
  } else if (logEnd > 0) {
    kept.push(logEnd + delayMs);
    removed.push(logEnd);
  } else {
    return delayMs;
  }
  const nearest = (list) => Math.min(...list.map((length) => Math.abs(heard - length)));
  return nearest(kept) <= nearest(removed) ? delayMs : 0;
}

// The start when the first bytes could not be read (another site without CORS, a proxy that
// refuses ranges): the extra length the element has beyond the speech is the encoder's and
// decoder's start plus at most a frame of padding at the end, at one of the MP3 rates; the rate
// whose start fits it best is taken. Without a length to go by, the start at 22,050 Hz, the rate
// of most voices.
function unknownStartMs(duration, logEnd) {
  const delay = ENCODER_DELAY + DECODER_DELAY;
  if (!(duration > 0) || !(logEnd > 0)) return (1000 * delay) / 22050;
  const extra = duration * 1000 - logEnd;
  let best = 0;
  let bestRest = Infinity;
  for (const rates of Object.values(RATES)) {
    for (const rate of rates) {
      const startMs = (1000 * delay) / rate;
      const frameMs = (1000 * (rate >= 32000 ? 1152 : 576)) / rate;
      const rest = extra - startMs;
      if (rest >= -1 && rest <= frameMs + 1 && rest < bestRest) {
        best = startMs;
        bestRest = rest;
      }
    }
  }
  return best;  // nothing fits: the browser removed the start itself
}
