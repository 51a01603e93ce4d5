// A player's background music: it plays for the player touched last, loops quietly and is
// lowered while the bot speaks: through a Web Audio gain where the sound may pass through one,
// else by its volume; where a script can set neither (iPhones from disk, old browsers), it
// pauses while the bot speaks. Methods of Player.
import { audibleThroughWebAudio, audioContext } from "./loading.js";
import { warn } from "./log.js";
import { muted, page } from "./page.js";

const MUSIC_VOLUME = 0.25;
const MUSIC_DUCKED = 0.06;
// Whether a script may set a sound's volume (on iPhones it stays 1).
const volumeWorks = (() => {
  try {
    const probe = new Audio();
    probe.volume = 0.5;
    return probe.volume === 0.5;
  } catch (e) {
    return false;
  }
})();

export const music = {
  hasMusic() {
    return !!this.settings.music && this.settings.music !== "Silence";
  },

  playMusic() {
    if (!this.touched() || page.active !== this || !this.hasMusic() || muted.sound || muted.music) return;
    if (!this.music) {
      // The speech that is loading comes first: the browser fetches only a few files at a time.
      if (!this.musicAsked) {
        this.musicAsked = true;
        this.afterSpeech("playing", () => this.playMusic());
        return;
      }
      this.createMusic();
    }
    if (this.musicLowered === "pause" && this.speech) return;  // it plays again after the speech
    this.levelMusic();
    if (this.musicGain && this.musicGain.context.state === "suspended") this.musicGain.context.resume();
    if (this.music.paused) {
      const playing = this.music.play();
      if (playing && playing.catch) playing.catch(() => {});
    }
  },

  createMusic() {
    const url = this.url("music/" + this.settings.music);
    this.music = new Audio(url);
    this.music.loop = true;
    this.music.addEventListener("error", () => this.soundFailed(url, "the music " + this.settings.music));
    this.musicGain = null;
    this.musicLowered = volumeWorks ? "volume" : "pause";
    if (!audibleThroughWebAudio(url)) return;
    const context = audioContext();
    if (!context) return;
    try {
      const gain = context.createGain();
      context.createMediaElementSource(this.music).connect(gain);
      gain.connect(context.destination);
      this.musicGain = gain;
      this.musicLowered = "gain";
    } catch (e) {
      warn("the music is lowered by its volume: " + e.message);
    }
  },

  levelMusic() {
    if (!this.music) return;
    const level = this.speech ? MUSIC_DUCKED : MUSIC_VOLUME;
    if (this.musicLowered === "gain") this.musicGain.gain.value = level;
    else if (this.musicLowered === "volume") this.music.volume = level;
    else if (this.speech) this.pauseMusic();
  },

  pauseMusic() {
    if (this.music && !this.music.paused) this.music.pause();
  },
};
