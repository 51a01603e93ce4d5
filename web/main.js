/*!
 * Parlomat HTML5 player.
 *
 * Replaces every embed of the Flash player "tts.swf" on the page (an <object> whose movie
 * parameter is tts.swf, or an <embed> whose src is), also those added later, by a talking bot
 * that fills the width of its container up to 400 x 450 pixels. It reads the bot's files from
 * bots/{bot}/ beside this script:
 *   vars.txt       hint=...&prompt=...&button=...&char=...&back=...[&music=...]
 *   phrases.txt    keyword=phrase lines (UTF-8, CR LF)
 *   nearwords.txt  the real words near each keyword word, when Parlomat wrote it
 *   {n}.mp3        the speech of phrase n;  {n}.txt  its visemes, "id duration" lines
 * and the character's pictures from chars/{char}/: preview.jpg, and mouth/0.png to mouth/12.png
 * when chars/mouths.js (window.ParlomatMouths) lists them all for the character.
 *
 * Until the reader first touches a player, it fetches only the bot's texts, the character's
 * preview and the background; mouth pictures, music and speech follow the first touch.
 *
 * For the page: window.Parlomat.players lists the players; each has ask(text), stop() and its
 * element, on which "parlomat:speechstart", "parlomat:speechend" and "parlomat:unanswered" are
 * dispatched; window.Parlomat.match(text) tells which entry a question gets, without answering.
 *
 * Built from the modules in web/ of Parlomat's source. Plain JavaScript, no request to any other
 * site. Details of problems go to the console.
 */
import { findEmbeds, watchEmbeds } from "./embeds.js";
import { botFromVariables, parsePhrases, parseSettings, parseVisemes } from "./files.js";
import { bestEntry } from "./matcher.js";
import { players } from "./page.js";
import { Player } from "./player.js";

// The embed code of every bot on a page loads this script: the first one does the work.
if (!(window.Parlomat && window.Parlomat.players)) {
  const place = (element, bot) => players.push(new Player(element, bot));
  const start = () => {
    findEmbeds(place);
    watchEmbeds(place);
  };

  // Escape stops the bot that is speaking.
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    for (const player of players) player.stop();
  });

  window.Parlomat = {
    players,
    botFromVariables,
    parseSettings,
    parsePhrases,
    parseVisemes,
    bestEntry,
    // The entry a question would get from the player of `bot` (by default the first player).
    match(text, bot) {
      const player = players.find((p) => bot === undefined || p.bot === bot);
      return player ? player.match(text) : { index: -1, why: "none" };
    },
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
}
