// One talking bot on the page, in place of an embed of the Flash player.
//
// Its state is one of "loading" (its texts are on their way), "missing" (the bot cannot be
// found), "idle" and "speaking" (the speech of a phrase is heard); setState changes it, and
// the element's data-state attribute shows it. Apart from that, the reader's contact with it
// grows from none to pressed (what the first touch needs is loading) to touched (the greeting
// was given, or a question came first; its music may play).
import { face } from "./face.js";
import { parseNearWords, parsePhrases, parseSettings } from "./files.js";
import { audioContext, loadText, urlOf } from "./loading.js";
import { warn } from "./log.js";
import { matcher } from "./matcher.js";
import { music } from "./music.js";
import { muted, page, players, setMuted } from "./page.js";
import { words } from "./spelling.js";
import { speech } from "./speech.js";
import { SAY, addStyle, buildView } from "./view.js";

const UNTOUCHED = 0;
const PRESSED = 1;
const TOUCHED = 2;

// The places of the entries without keyword.
function silentKeywordEntries(entries) {
  const found = [];
  entries.forEach((entry, index) => { if (!words(entry.keyword).length) found.push(index); });
  return found;
}

export class Player {
  constructor(target, bot) {
    addStyle();
    this.bot = bot;
    this.folder = "bots/" + bot + "/";
    this.state = "";
    this.contact = UNTOUCHED;
    this.entries = [];
    this.matcher = matcher([]);
    this.silent = [];  // the entries without keyword: the first greets, the others answer what matches no keyword
    this.settings = {};
    this.misses = 0;
    this.speech = null;       // the answer being given: {index, text, visemes, started, start}
    this.trouble = "";        // what the status line says about the bot's files
    this.mouthSource = "drawn";  // "pictures" once the character is known to have them
    this.mouths = null;       // the character's 13 mouth pictures, once loaded
    this.shownShape = -1;
    this.logs = {};
    this.starts = {};
    this.music = null;
    this.musicGain = null;
    this.musicLowered = "";   // how the music is lowered: "gain", "volume" or "pause"
    this.musicAsked = false;
    this.failedSounds = {};
    this.audioUrl = "";
    Object.assign(this, buildView(bot));
    this.element = this.root;
    this.audio = new Audio();
    this.audio.preload = "auto";
    this.applyMuted();
    this.listen();
    this.setState("loading");
    target.parentNode.replaceChild(this.root, target);
    this.ready = this.load();
  }

  // The one place where the state changes.
  setState(state) {
    if (state === this.state) return;
    this.state = state;
    this.root.setAttribute("data-state", state);
    if (state === "loading") this.root.setAttribute("aria-busy", "true");
    else this.root.removeAttribute("aria-busy");
    this.showStatus();
  }

  touched() {
    return this.contact === TOUCHED;
  }

  listen() {
    const onTool = (event) => this.tools.contains(event.target);
    // The first touch of the player (a click or tap, a key in its field) gives the greeting and
    // the music; browsers allow sound only after such an action. Pressing already starts the
    // loading of what they need. Moving the focus into the player is not a touch.
    this.root.addEventListener("pointerdown", (event) => { if (!onTool(event)) this.prepare(); });
    this.root.addEventListener("click", (event) => {
      if (!onTool(event) && event.target !== this.button) this.touch();
    });
    this.input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        this.ask();
      } else if (event.key.length === 1 || event.key === "Backspace" || event.key === "Delete") {
        this.touch();
      }
    });
    this.button.addEventListener("click", () => this.ask());
    this.stopButton.addEventListener("click", () => this.stop());
    this.muteButton.addEventListener("click", () => setMuted("sound", !muted.sound));
    this.musicButton.addEventListener("click", () => setMuted("music", !muted.music));
    this.listenToSpeech();
  }

  url(relative) {
    return urlOf(relative);
  }

  // The bot's texts. A bot without its list of near words (made before Parlomat wrote one, or
  // by other means) is matched without it.
  load() {
    let failed = 0;
    const read = (name, parse) => loadText(this.folder + name).then(parse, (error) => {
      warn("the file " + name + " of the bot \"" + this.bot + "\" cannot be read (" + error.message + ")");
      failed++;
      return null;
    });
    const near = loadText(this.folder + "nearwords.txt").then(parseNearWords, () => null);
    return Promise.all([read("vars.txt", parseSettings), read("phrases.txt", parsePhrases), near]).then((loaded) => {
      if (failed === 2) {
        this.trouble = SAY.notFound;
        this.setState("missing");
        return;
      }
      if (failed) this.trouble = SAY.missing;
      this.apply(loaded[0] || {});
      this.entries = loaded[1] || [];
      this.matcher = matcher(this.entries, loaded[2]);
      this.silent = silentKeywordEntries(this.entries);
      if (loaded[1] && !this.entries.length) warn("the bot \"" + this.bot + "\" has no phrases");
      this.setState("idle");
    });
  }

  apply(settings) {
    this.settings = settings;
    if ("hint" in settings) this.hint.textContent = settings.hint;
    if ("prompt" in settings) this.prompt.textContent = settings.prompt;
    if ("button" in settings) this.button.textContent = settings.button;
    if (settings.back) {
      const back = new Image();
      back.onload = () => { this.root.style.backgroundImage = "url(\"" + back.src + "\")"; };
      back.onerror = () => this.missing("the background " + settings.back + " cannot be shown");
      back.src = this.url("backs/" + settings.back);
    }
    if (settings["char"]) {
      this.face.onload = () => { if (!this.mouths) this.face.style.visibility = ""; };
      this.face.onerror = () => this.missing("the character " + settings["char"] + " has no preview.jpg");
      this.face.src = this.url("chars/" + settings["char"] + "/preview.jpg");
    }
    this.musicButton.hidden = !this.hasMusic();
  }

  // A file is missing: the player says so, the console says which.
  missing(details) {
    warn(details);
    if (!this.trouble || this.trouble === SAY.unplayable) this.trouble = SAY.missing;
    this.showStatus();
  }

  showStatus() {
    const text = this.state === "loading" ? SAY.loading : this.trouble;
    if (this.status.textContent !== text) this.status.textContent = text;
    this.bubble.classList.toggle("pm-empty", !text && !this.caption.textContent);
  }

  showCaption(text) {
    this.caption.textContent = text;
    this.showStatus();
  }

  // What the first touch needs, loaded when the reader presses on the player: the greeting,
  // and the mouth pictures.
  prepare() {
    if (this.contact >= PRESSED) return;
    this.contact = PRESSED;
    this.ready.then(() => {
      const greeting = this.greeting();
      if (this.contact < TOUCHED && greeting >= 0) this.preload(greeting);
      this.loadMouths();
    });
  }

  // The first touch: the greeting, once, and the music.
  touch() {
    this.prepare();
    if (this.hasMusic()) audioContext();
    this.ready.then(() => {
      if (this.contact < TOUCHED) {
        this.contact = TOUCHED;
        const greeting = this.greeting();
        if (greeting >= 0) this.speak(greeting);
      }
      this.wake();
      this.playMusic();
    });
  }

  // This player becomes the one whose music may play.
  wake() {
    for (const other of players) if (other !== this) other.pauseMusic();
    page.active = this;
  }

  applyMuted() {
    this.audio.muted = muted.sound;
    this.muteButton.setAttribute("aria-pressed", String(muted.sound));
    this.musicButton.setAttribute("aria-pressed", String(muted.music));
    if (muted.sound || muted.music) this.pauseMusic();
    else this.playMusic();
  }

  greeting() {
    return this.silent.length ? this.silent[0] : -1;
  }

  // Answers the question (by default the text in the player's field).
  ask(text) {
    const question = text === undefined ? this.input.value : String(text);
    this.prepare();
    this.contact = TOUCHED;  // a question comes before the greeting
    if (this.hasMusic()) audioContext();
    return this.ready.then(() => {
      this.wake();
      this.answer(question);
      this.playMusic();
    });
  }

  answer(question) {
    const index = this.entries.length ? this.matcher.match(question).index : -1;
    // What no keyword matches is told to the page, so that a site can count what visitors ask.
    if (index < 0 && this.state !== "missing" && words(question).length) this.emit("unanswered", { text: question });
    if (!this.entries.length) {
      this.showCaption(this.trouble ? "" : this.hint.textContent);
      return;
    }
    if (index >= 0) {
      this.speak(index);
      return;
    }
    // No keyword matches: the entries without keyword answer in turn (the first is the
    // greeting, so it answers only when it is the only one); without any, the hint again.
    const others = this.silent.length > 1 ? this.silent.slice(1) : this.silent;
    if (!others.length) {
      this.stopSpeaking(true);
      this.showCaption(this.hint.textContent);
      return;
    }
    this.speak(others[this.misses++ % others.length]);
  }

  // The entry a question would get, without answering it: {index, why} (see Matcher.match).
  match(text) {
    return this.matcher.match(String(text));
  }

  // Stops the speech; the answer's text stays.
  stop() {
    this.stopSpeaking(true);
  }

  emit(name, detail) {
    this.root.dispatchEvent(new CustomEvent("parlomat:" + name, { bubbles: true,
                                                                   detail: Object.assign({ bot: this.bot }, detail) }));
  }
}

Object.assign(Player.prototype, music, face, speech);
