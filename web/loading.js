// Where the bot's files are and how they are fetched: over HTTP beside this script, or, on a
// page opened from disk, the texts from the data script that Parlomat writes beside the test
// page (tts-data.js, window.ParlomatData).
import { warn } from "./log.js";

const script = document.currentScript;
const BASE = script && script.src ? script.src.replace(/[^\/]*$/, "") : "";
const fromDisk = () => location.protocol === "file:";

export function urlOf(relative) {
  return BASE + relative.split("/").map((part) => encodeURIComponent(part)).join("/");
}

// A text file of the bot: from the data script when the page has one, else over HTTP.
export function loadText(relative) {
  const data = window.ParlomatData;
  if (inData(relative)) return Promise.resolve(data[relative]);
  if (fromDisk() && !data) return Promise.reject(new Error("no data script beside the page for " + relative));
  if (fromDisk()) return Promise.reject(new Error(relative + " is not in the data script"));
  return fetch(urlOf(relative)).then((response) => {
    if (!response.ok) throw new Error(relative + ": " + response.status);
    return response.text();
  });
}

// Whether the data script of a page opened from disk has the file.
export function inData(relative) {
  const data = window.ParlomatData;
  return !!data && Object.prototype.hasOwnProperty.call(data, relative);
}

// Whether a sound at `url` may pass through Web Audio and still be heard: it comes from the
// page's own site. A file's sound on a page opened from disk comes out silent in Chromium.
export function audibleThroughWebAudio(url) {
  if (fromDisk()) return false;
  try {
    return new URL(url, location.href).origin === location.origin;
  } catch (e) {
    return false;
  }
}

// Whether the sound file at `url`, which did not play, is there: fulfilled with true when the
// server has it, false when it has not or cannot be reached, null when the page cannot ask
// (opened from disk).
export function fileIsThere(url) {
  if (fromDisk() || !window.fetch) return Promise.resolve(null);
  return fetch(url, { method: "HEAD", cache: "no-store" }).then((response) => {
    // A server that answers no HEAD is asked for the first byte.
    if (response.status === 405 || response.status === 501) {
      return fetch(url, { headers: { Range: "bytes=0-0" }, cache: "no-store" });
    }
    return response;
  }).then((response) => response.ok, () => false);
}

// The first bytes of a file over HTTP, or null where they cannot be had (from disk, an error).
export function firstBytes(url, count) {
  if (fromDisk() || !window.fetch) return Promise.resolve(null);
  return fetch(url, { headers: { Range: "bytes=0-" + (count - 1) } })
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => (buffer ? new Uint8Array(buffer, 0, Math.min(count, buffer.byteLength)) : null), () => null);
}

// One Web Audio context for all players (browsers allow only a few); it runs once the reader's
// action has started it (on iPhones, only during the action).
const AudioContextType = window.AudioContext || window.webkitAudioContext;
let sharedContext = null;

export function audioContext() {
  if (!AudioContextType || fromDisk()) return null;
  try {
    if (!sharedContext) sharedContext = new AudioContextType();
    if (sharedContext.state === "suspended") sharedContext.resume();
  } catch (e) {
    warn("Web Audio cannot start: " + e.message);
  }
  return sharedContext;
}

// The list of mouth pictures of every character (chars/mouths.js), loaded once for the page:
// {name: [shape numbers]}; empty when the list is missing.
let mouthsList = null;
export function loadMouthsList() {
  if (!mouthsList) {
    mouthsList = new Promise((resolve) => {
      if (window.ParlomatMouths) {
        resolve(window.ParlomatMouths);
        return;
      }
      const tag = document.createElement("script");
      tag.src = urlOf("chars/mouths.js");
      tag.onload = () => resolve(window.ParlomatMouths || {});
      tag.onerror = () => {
        warn("chars/mouths.js, the list of mouth pictures, is missing: the characters get a drawn mouth");
        resolve({});
      };
      (document.head || document.documentElement).appendChild(tag);
    });
  }
  return mouthsList;
}
