// What the players of a page share: the list of them, the one touched last (only its music
// plays), and the reader's mute choices, remembered for the site.
export const players = [];
export const page = { active: null };
export const muted = { sound: recall("mute"), music: recall("muteMusic") };

function recall(name) {
  try {
    return window.localStorage.getItem("parlomat." + name) === "1";
  } catch (e) {
    return false;
  }
}

export function setMuted(which, on) {
  muted[which] = on;
  try {
    window.localStorage.setItem("parlomat." + (which === "sound" ? "mute" : "muteMusic"), on ? "1" : "0");
  } catch (e) {
    // Storage is off: the choice lasts as long as the page.
  }
  for (const player of players) player.applyMuted();
}
