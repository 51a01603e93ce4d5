// Finding the embeds of the Flash player "tts.swf" on the page (an <object> whose movie
// parameter is tts.swf, or an <embed> whose src is), also those that the page adds later.
import { botFromVariables } from "./files.js";
import { warn } from "./log.js";

function movieOf(object) {
  let movie = object.getAttribute("data") || "";
  let variables = "";
  for (const param of object.getElementsByTagName("param")) {
    const name = (param.getAttribute("name") || "").toLowerCase();
    if (name === "movie" || name === "src") movie = param.getAttribute("value") || movie;
    if (name === "flashvars") variables = param.getAttribute("value") || "";
  }
  return { movie, variables };
}

function isPlayerMovie(url) {
  return /(^|\/)tts\.swf([?#].*)?$/i.test(String(url || ""));
}

const passedOver = new WeakSet();

// Calls `place(element, bot)` for each embed not yet replaced.
export function findEmbeds(place) {
  const found = [];
  for (const object of document.getElementsByTagName("object")) {
    const info = movieOf(object);
    if (!isPlayerMovie(info.movie)) continue;
    const embed = object.getElementsByTagName("embed")[0];
    found.push({ element: object, variables: info.variables || (embed && embed.getAttribute("flashvars")) || "" });
  }
  for (const embed of document.getElementsByTagName("embed")) {
    if (!isPlayerMovie(embed.getAttribute("src"))) continue;
    if (found.some((item) => item.element.contains(embed))) continue;
    found.push({ element: embed, variables: embed.getAttribute("flashvars") || "" });
  }
  for (const item of found) {
    if (passedOver.has(item.element)) continue;
    const bot = botFromVariables(item.variables);
    if (bot === null || bot === "") {
      warn("a player on the page names no bot (its FlashVars lack \"bot=\")");
      passedOver.add(item.element);
      continue;
    }
    place(item.element, bot);
  }
}

// Embeds that the page adds later are found too.
export function watchEmbeds(place) {
  if (!window.MutationObserver) return;
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType !== 1) continue;
        if (/^(object|embed)$/i.test(node.nodeName) || node.querySelector("object,embed")) {
          findEmbeds(place);
          return;
        }
      }
    }
  }).observe(document.documentElement, { childList: true, subtree: true });
}
