// Which entry of a bot answers a question. A question word matches a keyword word, from the
// closest: as the same word; the same without accents; as another form of it; as a longer word
// that begins with it; as a typo of it.
//
// A bot whose folder has its list of real words near the keywords (nearwords.txt, written by
// Parlomat from a word list of the bot's language) is matched knowing which words exist: a form
// is an inflection in the bot's language, and a question word that is a real word is never a
// typo of another, nor a longer word of a keyword unless it is a compound of it. Without that
// list, a form is the word with one to three letters more or fewer, and a typo keeps to rules
// that avoid most real words.
import { DIGIT, collapsed, dropped, editsApart, foldings, spelledWords, stems, unique } from "./spelling.js";

const EXACT = 5;
const ACCENTS = 4;
const FORM = 3;
const COMPOUND = 2;
const TYPO = 1;
const KINDS = ["none", "typo", "compound", "form", "accents", "exact"];

// Whether the keyword word k and the question word q, of one length, differ in two neighbours
// swapped, or in one letter changed when k has six letters or more; the first letter is never
// the one changed or swapped.
function oneChangeApart(k, q) {
  let first = -1;
  let differ = 0;
  for (let i = 0; i < k.length; i++) {
    if (k[i] === q[i]) continue;
    if (++differ > 2) return false;
    if (first < 0) first = i;
  }
  if (first < 1) return false;
  if (differ === 1) return k.length >= 6;
  return differ === 2 && k[first] === q[first + 1] && k[first + 1] === q[first];
}

function addTo(index, key, n) {
  const list = index.get(key);
  if (!list) index.set(key, [n]);
  else if (list[list.length - 1] !== n) list.push(n);
}

// The edits a typo of a keyword word may have once the word is known not to be a real word:
// one in a word of four to seven letters, two in a longer one.
const editsAllowed = (length) => (length >= 8 ? 2 : 1);

// Each spelling with one letter but the first dropped, and with two.
function shortenings(s, twice) {
  const once = [];
  for (let i = 1; i < s.length; i++) once.push(dropped(s, i));
  if (!twice) return once;
  const all = new Set(once);
  for (const t of once) for (let i = 1; i < t.length; i++) all.add(dropped(t, i));
  return [...all];
}

// The keyword words of a bot's entries, looked up by their spellings and folded spellings, by
// the beginnings or stems their forms may have, and by their spellings with one letter but the
// first dropped. `near` (from nearwords.txt): {language, near: Map of a folded keyword word to
// the set of the real words near it}; null for a bot without one.
class Matcher {
  constructor(entries, near = null) {
    this.near = near;
    this.language = near ? near.language : null;
    this.entryOf = [];
    this.identity = [];  // one spelling per keyword word, to tell different words apart
    this.spelt = [];     // the folded spellings of each keyword word
    this.real = [];      // the real words near each keyword word
    this.exact = new Map();
    this.folded = new Map();
    this.beginnings = new Map();  // without near words: beginnings; with them: stems
    this.shortened = new Map();
    entries.forEach((entry, index) => {
      for (const spellings of spelledWords(entry.keyword)) {
        const n = this.entryOf.length;
        const folded = [];
        const real = new Set();
        this.entryOf.push(index);
        this.identity.push(foldings(spellings[0]).pop());
        for (const spelling of spellings) {
          addTo(this.exact, spelling, n);
          if (DIGIT.test(spelling)) continue;
          for (const f of foldings(spelling)) {
            folded.push(f);
            addTo(this.folded, f, n);
            if (near) {
              for (const w of near.near.get(f) || []) real.add(w);
              for (const stem of stems(f, this.language)) addTo(this.beginnings, stem, n);
              if (f.length < 4) continue;
              for (const s of unique([f, collapsed(f)])) for (const t of shortenings(s, false)) addTo(this.shortened, t, n);
            } else {
              for (let k = Math.max(4, f.length - 3); k < f.length; k++) addTo(this.beginnings, f.slice(0, k), n);
              if (f.length >= 5) for (let i = 1; i < f.length; i++) addTo(this.shortened, dropped(f, i), n);
            }
          }
        }
        this.spelt.push(folded);
        this.real.push(real);
      }
    });
  }

  // The keyword words that the question word `q` (one spelling) comes close to: number -> how.
  closeTo(q) {
    const found = new Map();
    const note = (list, kind, check) => {
      if (!list) return;
      for (const n of list) {
        if ((found.get(n) || 0) >= kind || (check && !check(n))) continue;
        found.set(n, kind);
      }
    };
    note(this.exact.get(q), EXACT);
    if (DIGIT.test(q)) return found;
    for (const f of foldings(q)) {
      note(this.folded.get(f), ACCENTS);
      if (f.length < 4) continue;
      if (this.language) this.closeKnowing(f, note);
      else this.closeGuessing(f, note);
    }
    return found;
  }

  closeGuessing(f, note) {
    const length = f.length;
    // A keyword word that begins with the question word, or the other way round.
    note(this.beginnings.get(f), FORM);
    for (let k = Math.max(4, length - 3); k < length; k++) note(this.folded.get(f.slice(0, k)), FORM);
    // A keyword word of five letters or more that begins a longer word ("Preisliste").
    for (let k = 5; k < length - 3; k++) note(this.folded.get(f.slice(0, k)), COMPOUND);
    // A keyword word of five letters or more typed with one letter dropped or added, with two
    // neighbours swapped, or, in words of six letters or more, with one letter changed; the
    // first letter stays.
    note(this.shortened.get(f), TYPO);
    if (length < 5) return;
    const sameLength = (n) => this.spelt[n].some((s) => s.length === length && oneChangeApart(s, f));
    for (let i = 1; i < length; i++) {
      const shorter = dropped(f, i);
      if (length > 5) note(this.folded.get(shorter), TYPO);
      note(this.shortened.get(shorter), TYPO, sameLength);
    }
  }

  // Knowing the real words near each keyword word: a form shares its stem with the keyword word;
  // a longer word or a typo counts only when it is not one of those real words.
  closeKnowing(f, note) {
    const unreal = (n) => !this.real[n].has(f);
    // A real word is a form when one of the two words is the other's stem ("prices", "price"),
    // or both have a stem of five letters or more ("kostet", "kosten"); not when they merely
    // share a short one ("Wette", "Wetter").
    const own = stems(f, this.language);
    const form = (n) => unreal(n) || this.spelt[n].some((s) => {
      const theirs = stems(s, this.language);
      return own.includes(s) || theirs.includes(f) || theirs.some((t) => t.length >= 5 && own.includes(t));
    });
    for (const stem of own) note(this.beginnings.get(stem), FORM, form);
    for (let k = 5; k < f.length; k++) note(this.folded.get(f.slice(0, k)), COMPOUND, unreal);
    // Typos keep the first letter; doubled letters count as single ones.
    const typo = (n) => unreal(n) && this.spelt[n].some((s) => s[0] === f[0] && s.length >= 4 &&
      Math.min(editsApart(s, f, 2), editsApart(collapsed(s), collapsed(f), 2)) <= editsAllowed(s.length));
    for (const s of unique([f, collapsed(f)])) {
      note(this.folded.get(s), TYPO, typo);
      note(this.shortened.get(s), TYPO, typo);
      for (const t of shortenings(s, s.length >= 8)) {
        note(this.folded.get(t), TYPO, typo);
        note(this.shortened.get(t), TYPO, typo);
      }
    }
  }

  // The entry for a question: {index, why}, why being how close its closest keyword word came
  // ("exact", "accents", "form", "compound" or "typo"); {index: -1, why: "none"} when no keyword
  // matches.
  // Each question word counts for the keyword words it is closest to; when that is not the same
  // word exactly, it counts only if no other entry has a different word as close to it. The
  // entry with the most words matched exactly wins, then the most without accents, and so on;
  // the first of equals.
  match(question) {
    const matched = new Map();
    for (const spellings of spelledWords(question)) {
      for (const q of spellings) {
        const found = this.closeTo(q);
        let closest = 0;
        found.forEach((kind) => { if (kind > closest) closest = kind; });
        if (!closest) continue;
        const chosen = [];
        found.forEach((kind, n) => { if (kind === closest) chosen.push(n); });
        if (closest < EXACT && this.ambiguous(chosen)) continue;
        for (const n of chosen) if ((matched.get(n) || 0) < closest) matched.set(n, closest);
      }
    }
    const scores = new Map();
    matched.forEach((kind, n) => {
      const entry = this.entryOf[n];
      if (!scores.has(entry)) scores.set(entry, KINDS.map(() => 0));
      scores.get(entry)[kind]++;
    });
    let best = -1;
    let bestScore = null;
    scores.forEach((score, entry) => {
      const order = bestScore ? compareScores(score, bestScore) : 1;
      if (order > 0 || (order === 0 && entry < best)) {
        best = entry;
        bestScore = score;
      }
    });
    if (best < 0) return { index: -1, why: "none" };
    let why = EXACT;
    while (!bestScore[why]) why--;
    return { index: best, why: KINDS[why] };
  }

  // Keyword words of more than one entry, and not all the same word.
  ambiguous(numbers) {
    const entry = this.entryOf[numbers[0]];
    const word = this.identity[numbers[0]];
    return numbers.some((n) => this.entryOf[n] !== entry) && numbers.some((n) => this.identity[n] !== word);
  }
}

function compareScores(a, b) {
  for (let kind = EXACT; kind >= TYPO; kind--) if (a[kind] !== b[kind]) return a[kind] - b[kind];
  return 0;
}

export function matcher(entries, near = null) {
  return new Matcher(entries, near);
}

// The number of the entry for a question; -1 when no keyword matches.
export function bestEntry(entries, question, near = null) {
  return matcher(entries, near).match(question).index;
}
