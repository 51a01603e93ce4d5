// A bot whose phrases are a click at 500 ms of one second of silence, encoded by LAME as the
// wizard encodes speech, at 8, 16 and 22.05 kHz (frames too small for LAME's tag: the player
// takes the encoder's delay), and once more at 22.05 kHz and 64 kbit/s, whose first frame has
// the LAME tag; each with a viseme log whose mouth closes at 500 ms for 100 ms. The browser tests
// and the engines script check with it that the mouth moves with what is heard.
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const CLICK_RATES = [8000, 16000, 22050, 22050];
export const CLICK_QUESTIONS = ["acht", "sechzehn", "zweiundzwanzig", "etikett"];
export const CLICK_TAGGED = [false, false, false, true];

// A 16-bit mono WAV of one second, silent but for a click at 500 ms.
function clickWave(rate) {
  const samples = new Int16Array(rate);
  for (let i = 0; i < rate / 400; i++) samples[Math.round(rate / 2) + i] = i % 2 ? -30000 : 30000;
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + samples.byteLength, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(samples.byteLength, 40);
  return Buffer.concat([header, Buffer.from(samples.buffer)]);
}

// Makes the bot `name` in the flash folder; its character is `character`.
export function makeClickBot(flash, name, character) {
  const folder = join(flash, "bots", name);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "vars.txt"), `hint=h&prompt=p&button=b&char=${character}`);
  writeFileSync(join(folder, "phrases.txt"),
                CLICK_QUESTIONS.map((q, i) => `${q}=${CLICK_RATES[i]}`).join("\r\n") + "\r\n");
  CLICK_RATES.forEach((rate, i) => {
    const wave = join(folder, `${i}.wav`);
    writeFileSync(wave, clickWave(rate));
    execFileSync("lame", ["--quiet", ...(CLICK_TAGGED[i] ? ["-b", "64"] : []), wave, join(folder, `${i}.mp3`)]);
    rmSync(wave);
    writeFileSync(join(folder, `${i}.txt`), "0 500\r\n21 100\r\n0 400\r\n");
  });
}

// In the page (a function for page.evaluate and the like): where the browser's own decoder hears
// the click of phrase `n` of the bot in `folder`, in milliseconds.
export async function clickHeard(folder, n) {
  const bytes = await (await fetch(`${folder}${n}.mp3`)).arrayBuffer();
  const sound = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes);
  const data = sound.getChannelData(0);
  return (1000 * data.findIndex((v) => Math.abs(v) > 0.3)) / sound.sampleRate;
}
