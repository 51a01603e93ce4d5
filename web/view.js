// What the player looks like: its style, its element and its controls.

const STYLE =
  ".parlomat-player{position:relative;display:inline-block;box-sizing:border-box;" +
  "width:100%;max-width:400px;aspect-ratio:400/450;overflow:hidden;vertical-align:middle;" +
  "font:14px/1.35 Arial,'Liberation Sans',sans-serif;color:#1f1f1f;text-align:left;" +
  "background:#fff center/cover no-repeat;border:1px solid #b8b8b8}" +
  ".parlomat-player *{box-sizing:border-box}" +
  ".parlomat-player .pm-frame{position:absolute;inset:0;display:flex;flex-direction:column;padding:4% 4% 3.5%}" +
  ".parlomat-player .pm-stage{position:relative;flex:none;width:54.35%;aspect-ratio:1/1;margin:0 auto}" +
  ".parlomat-player .pm-stage img,.parlomat-player .pm-stage canvas{position:absolute;left:0;top:0;" +
  "width:100%;height:100%;border-radius:8px}" +
  ".parlomat-player .pm-bubble{flex:0 1 auto;min-height:0;overflow-y:auto;margin:2.5% 0;padding:8px 10px;" +
  "background:rgba(255,255,255,.94);border-radius:8px;box-shadow:0 1px 3px rgba(0,0,0,.25)}" +
  ".parlomat-player .pm-bubble.pm-empty{visibility:hidden}" +
  ".parlomat-player .pm-bubble p{margin:0}" +
  ".parlomat-player .pm-status{font-style:italic}" +
  ".parlomat-player .pm-status:empty,.parlomat-player .pm-caption:empty{display:none}" +
  ".parlomat-player .pm-panel{flex:none;margin-top:auto;padding:8px 10px;background:rgba(255,255,255,.94);border-radius:8px;" +
  "box-shadow:0 1px 3px rgba(0,0,0,.25)}" +
  ".parlomat-player .pm-hint{margin:0 0 5px;font-size:13px;color:#3b3b3b}" +
  ".parlomat-player label{display:block;font-weight:bold;margin-bottom:3px}" +
  ".parlomat-player .pm-row{display:flex;gap:6px}" +
  ".parlomat-player input{flex:1;min-width:0;margin:0;padding:6px 8px;font:16px/1.25 Arial,'Liberation Sans',sans-serif;" +
  "color:#1f1f1f;background:#fff;border:1px solid #6b6b6b;border-radius:4px}" +
  ".parlomat-player button{margin:0;font:inherit;cursor:pointer}" +
  ".parlomat-player .pm-ask{flex:none;padding:6px 14px;font-weight:bold;border:1px solid #1d4c94;border-radius:4px;" +
  "background:#2a5db0;color:#fff}" +
  ".parlomat-player .pm-tools{position:absolute;top:4%;right:4%;display:flex;flex-direction:column;gap:6px}" +
  ".parlomat-player .pm-tools button{display:flex;align-items:center;justify-content:center;width:36px;height:36px;" +
  "padding:0;border:1px solid #6b6b6b;border-radius:50%;background:rgba(255,255,255,.94);color:#1f1f1f;" +
  "box-shadow:0 1px 3px rgba(0,0,0,.25)}" +
  ".parlomat-player .pm-tools button[hidden]{display:none}" +
  ".parlomat-player .pm-tools button[aria-pressed=true]{background:#1f1f1f;color:#fff}" +
  ".parlomat-player .pm-tools svg{width:20px;height:20px;fill:currentColor}" +
  ".parlomat-player .pm-tools [aria-pressed=false] .pm-slash{display:none}" +
  ".parlomat-player button:focus-visible,.parlomat-player input:focus-visible{outline:3px solid #1a56c4;outline-offset:2px}";

// The buttons' pictures (24 x 24).
const ICONS = {
  stop: '<rect x="6" y="6" width="12" height="12" rx="1.5"/>',
  sound: '<path d="M4 9h4l5-4v14l-5-4H4z"/><path d="M16 8.5a5 5 0 0 1 0 7l-1.4-1.4a3 3 0 0 0 0-4.2z"/>',
  music: '<path d="M9 4v10.3A3.5 3.5 0 1 0 11 17.5V8h7V4z"/>',
  slash: '<path class="pm-slash" d="M3.3 4.7l1.4-1.4 16 16-1.4 1.4z"/>'
};

export function addStyle() {
  if (document.getElementById("parlomat-player-style")) return;
  const style = document.createElement("style");
  style.id = "parlomat-player-style";
  style.textContent = STYLE;
  (document.head || document.documentElement).appendChild(style);
}

function element(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (parent) parent.appendChild(e);
  return e;
}

function toolButton(parent, className, name, icon) {
  const b = element("button", className, parent);
  b.type = "button";
  b.setAttribute("aria-label", name);
  b.title = name;
  b.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + icon + "</svg>";
  return b;
}

// What the status line says.
export const SAY = {
  loading: "Loading the bot\u2026",
  notFound: "This bot cannot be found.",
  missing: "Some of this bot\u2019s files are missing.",
  unplayable: "Some of this bot\u2019s sounds cannot be played in this browser.",
};
const DEFAULTS = {
  hint: "Enter your question for this topic and press 'Ask'",
  prompt: "Your Question:",
  button: "Ask",
};
let count = 0;

// The player's element for `bot`, a region named after it, and its parts: {root, face, canvas,
// bubble, status, caption, hint, prompt, input, button, tools, stopButton, muteButton,
// musicButton}.
export function buildView(bot) {
  const id = "parlomat-" + ++count;
  const view = {};
  const root = element("div", "parlomat-player");
  root.setAttribute("role", "region");
  root.setAttribute("aria-label", bot);
  root.setAttribute("data-bot", bot);
  root.setAttribute("data-viseme", "0");
  root.setAttribute("data-shape", "0");
  view.root = root;

  const frame = element("div", "pm-frame", root);
  const stage = element("div", "pm-stage", frame);
  view.face = element("img", null, stage);
  view.face.alt = "";
  view.face.style.visibility = "hidden";
  view.canvas = element("canvas", null, stage);
  view.canvas.width = 400;
  view.canvas.height = 400;
  view.canvas.setAttribute("aria-hidden", "true");

  view.bubble = element("div", "pm-bubble", frame);
  view.status = element("p", "pm-status", view.bubble);
  view.status.setAttribute("role", "status");
  view.caption = element("p", "pm-caption", view.bubble);
  view.caption.setAttribute("aria-live", "polite");

  const panel = element("div", "pm-panel", frame);
  view.hint = element("p", "pm-hint", panel);
  view.hint.id = id + "-hint";
  view.prompt = element("label", null, panel);
  view.prompt.htmlFor = id + "-question";
  const row = element("div", "pm-row", panel);
  view.input = element("input", null, row);
  view.input.id = id + "-question";
  view.input.type = "text";
  view.input.autocomplete = "off";
  view.input.setAttribute("aria-describedby", view.hint.id);
  view.button = element("button", "pm-ask", row);
  view.button.type = "button";

  view.tools = element("div", "pm-tools", root);
  view.stopButton = toolButton(view.tools, "pm-stop", "Stop", ICONS.stop);
  view.muteButton = toolButton(view.tools, "pm-mute", "Mute", ICONS.sound + ICONS.slash);
  view.musicButton = toolButton(view.tools, "pm-music", "Mute music", ICONS.music + ICONS.slash);
  view.musicButton.hidden = true;

  view.hint.textContent = DEFAULTS.hint;
  view.prompt.textContent = DEFAULTS.prompt;
  view.button.textContent = DEFAULTS.button;
  return view;
}
