// A player's speech: the MP3 of a phrase, the mouth following its viseme log, the events that
// tell the page, and what the player says when a sound is missing or cannot be played. The
// mouth follows what is heard: the silence that the MP3 begins with is waited out when the
// browser plays it. Methods of Player.
import { startDelayMs, mp3Start } from "./delay.js";
import { parseVisemes } from "./files.js";
import { fileIsThere, firstBytes, inData, loadText } from "./loading.js";
import { warn } from "./log.js";
import { visemeAt } from "./mouth.js";
import { players } from "./page.js";
import { SAY } from "./view.js";

// The first bytes of an MP3 that a page opened from disk finds in its data script (base64).
function startFromData(key) {
  if (!inData(key)) return null;
  try {
    return Uint8Array.from(atob(window.ParlomatData[key]), (c) => c.charCodeAt(0));
  } catch (e) {
    return null;
  }
}

export const speech = {
  listenToSpeech() {
    // The player speaks once its audio really plays, not when the answer is chosen.
    this.audio.addEventListener("playing", () => {
      const s = this.speech;
      if (!s || s.started) return;
      s.started = true;
      this.setState("speaking");
      this.emitSpeech("speechstart", s);
    });
    this.audio.addEventListener("ended", () => this.stopSpeaking(false));
    this.audio.addEventListener("error", () => {
      if (!this.speech) return;
      this.soundFailed(this.audioUrl, "the speech of phrase " + this.speech.index, this.speech.index);
      this.stopSpeaking(false);
    });
  },

  // Starts loading what phrase `index` needs.
  preload(index) {
    this.visemesOf(index);
    this.startOf(index);
    this.setAudio(index);
  },

  speak(index) {
    const entry = this.entries[index];
    for (const other of players) if (other !== this) other.stopSpeaking(true);
    this.stopSpeaking(true, true);
    this.showCaption(entry.phrase);
    this.root.setAttribute("data-entry", String(index));
    const s = { index, text: entry.phrase, visemes: [], started: false, start: null };
    this.speech = s;
    this.levelMusic();
    this.setAudio(index);
    // The mouth follows the log, so the speech starts once the log is there.
    Promise.all([this.visemesOf(index), this.startOf(index)]).then(([visemes, start]) => {
      if (this.speech !== s) return;
      s.visemes = visemes;
      s.start = start;
      const played = this.audio.play();
      if (played && played.catch) {
        played.catch((error) => {
          if (this.speech !== s) return;
          if (error.name === "NotAllowedError") warn("the browser lets the bot speak only after the reader has touched the page");
          else this.soundFailed(this.audioUrl, "the speech of phrase " + index, index);
          this.stopSpeaking(false);
        });
      }
      const logEnd = visemes.length ? visemes[visemes.length - 1].end : 0;
      const frame = () => {
        if (this.speech !== s) return;
        const delay = startDelayMs(start, this.audio.duration, logEnd);
        this.root.setAttribute("data-delay", String(Math.round(delay)));
        this.showViseme(visemeAt(visemes, this.audio.currentTime * 1000 - delay));
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  },

  // Stops the speech; `next` when another answer follows at once (the music stays lowered).
  stopSpeaking(stopped, next) {
    const s = this.speech;
    if (!s) return;
    this.speech = null;
    if (!this.audio.paused) this.audio.pause();
    this.levelMusic();
    if (this.musicLowered === "pause" && !next) this.playMusic();
    this.setState("idle");
    this.showViseme(0);
    if (s.started) this.emitSpeech("speechend", s, { stopped: !!stopped });
  },

  emitSpeech(name, s, more) {
    this.emit(name, Object.assign({ index: s.index, text: s.text }, more));
  },

  visemesOf(index) {
    if (!this.logs[index]) {
      this.logs[index] = loadText(this.folder + index + ".txt").then(parseVisemes, (error) => {
        this.missing("phrase " + index + " has no viseme log (" + error.message + ")");
        return [];
      });
    }
    return this.logs[index];
  },

  // What the first frame of phrase `index`'s MP3 tells about its start (null: nothing).
  startOf(index) {
    if (!this.starts[index]) {
      const fromData = startFromData(this.folder + index + ".mp3");
      const bytes = fromData ? Promise.resolve(fromData) : firstBytes(this.url(this.folder + index + ".mp3"), 2048);
      this.starts[index] = bytes.then((b) => (b ? mp3Start(b) : null));
    }
    return this.starts[index];
  },

  setAudio(index) {
    const url = this.url(this.folder + index + ".mp3");
    if (url !== this.audioUrl || this.audio.error) {
      this.audioUrl = url;
      this.audio.src = url;
    } else if (this.audio.currentTime) {
      this.audio.currentTime = 0;
    }
  },

  // Runs `then` once the speech that is loading can play (`event` "canplay") or plays
  // ("playing"), has failed, or after a while: the browser fetches only a few files at a time
  // from a site, and the speech comes first.
  afterSpeech(event, then) {
    const audio = this.audio;
    const waiting = event === "playing" ? this.speech && !this.speech.started : audio.readyState < 3;
    if (!this.audioUrl || audio.error || !waiting) {
      then();
      return;
    }
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      audio.removeEventListener(event, go);
      audio.removeEventListener("error", go);
      then();
    };
    audio.addEventListener(event, go);
    audio.addEventListener("error", go);
    setTimeout(go, 400);
  },

  // A sound did not play: either its file is missing or this browser cannot play it. Over HTTP
  // the server tells which; on a page opened from disk the speech of a phrase whose viseme log
  // is there was made with it, and a decoding error needs a file too.
  soundFailed(url, what, phrase) {
    if (this.failedSounds[url]) return;
    this.failedSounds[url] = true;
    const element = phrase === undefined ? this.music : this.audio;
    const code = element && element.error ? element.error.code : 0;
    const detail = element && element.error && element.error.message ? " (" + element.error.message + ")" : "";
    fileIsThere(url).then((there) => {
      if (there === null) there = code === 3 || (phrase !== undefined && inData(this.folder + phrase + ".txt"));
      if (!there) {
        this.missing(what + " (" + url + ") is missing" + detail);
        return;
      }
      warn(what + " (" + url + ") cannot be played in this browser" + detail);
      if (!this.trouble) this.trouble = SAY.unplayable;
      this.showStatus();
    });
  },
};
