// The bot's files as the player reads them.
import { warn } from "./log.js";

// The bot name from player variables such as "bot=My%20Bot".
export function botFromVariables(variables) {
  for (const pair of String(variables || "").split("&")) {
    const eq = pair.indexOf("=");
    if (eq < 0 || pair.slice(0, eq) !== "bot") continue;
    try {
      return decodeURIComponent(pair.slice(eq + 1));
    } catch (e) {
      return pair.slice(eq + 1);
    }
  }
  return null;
}

// The settings file: pieces between "&", trimmed, key before the first "=".
export function parseSettings(text) {
  const settings = {};
  for (let piece of String(text).split("&")) {
    piece = piece.replace(/^[\x00-\x20]+|[\x00-\x20]+$/g, "");
    const eq = piece.indexOf("=");
    if (!piece || eq < 0) continue;
    settings[piece.slice(0, eq)] = piece.slice(eq + 1);
  }
  return settings;
}

// Lines ending at CR LF, LF or CR; the text ends at a NUL, and a last line break ends no line.
function lines(text) {
  text = String(text);
  const nul = text.indexOf("\u0000");
  if (nul >= 0) text = text.slice(0, nul);
  text = text.replace(/(\r\n|\n|\r)$/, "");
  return text ? text.split(/\r\n|\n|\r/) : [];
}

// The phrase list: keyword=phrase lines.
export function parsePhrases(text) {
  return lines(text).map((line) => {
    const eq = line.indexOf("=");
    return eq < 0 ? { keyword: "", phrase: line } : { keyword: line.slice(0, eq), phrase: line.slice(eq + 1) };
  });
}

// The real words near the keywords (nearwords.txt): "language=xx", then one line per keyword
// word, "word=near near ...". Null when the text names no language.
export function parseNearWords(text) {
  const all = lines(text);
  const first = /^language=([a-z]{2})$/.exec(all[0] || "");
  if (!first) return null;
  const near = new Map();
  for (const line of all.slice(1)) {
    const eq = line.indexOf("=");
    if (eq <= 0) continue;
    near.set(line.slice(0, eq), new Set(line.slice(eq + 1).split(" ").filter(Boolean)));
  }
  return { language: first[1], near };
}

// The viseme log: one "id duration" a line; each viseme starts where the one before ended.
export function parseVisemes(text) {
  const visemes = [];
  let start = 0;
  String(text).split(/\r\n|\n|\r/).forEach((line, i) => {
    if (!line) return;
    const m = /^(\d+) (-?\d+)$/.exec(line);
    if (!m) {
      warn("line " + (i + 1) + " of a viseme log is damaged: " + JSON.stringify(line));
      return;
    }
    const duration = Math.max(0, parseInt(m[2], 10));
    visemes.push({ id: parseInt(m[1], 10), start, end: start + duration });
    start += duration;
  });
  return visemes;
}
