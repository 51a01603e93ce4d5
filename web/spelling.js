// Words as the matcher sees them: their spellings, their spellings without accents, the stems of
// their inflections in a bot's language, and how many edits apart two of them are.

const WORD = /[\p{L}\p{M}\p{N}]+(?:[-\u2010\u2011][\p{L}\p{M}\p{N}]+)*/gu;
const UMLAUT = { "\u00e4": "ae", "\u00f6": "oe", "\u00fc": "ue" };
export const DIGIT = /\p{N}/u;

// The plain words of a text, in lower case.
export function words(text) {
  return String(text).toLowerCase().match(/[\p{L}\p{N}]+/gu) || [];
}

export function unique(list) {
  return list.filter((item, i) => list.indexOf(item) === i);
}

// The words of a text, each as the lower-case spellings it may be matched by: a word written
// with hyphens is one word, spelt joined and as each of its parts ("e-mail": email, e, mail).
export function spelledWords(text) {
  const found = String(text).normalize("NFC").toLowerCase().match(WORD) || [];
  return found.map((word) => {
    const parts = word.split(/[-\u2010\u2011]/);
    return parts.length > 1 ? unique([parts.join("")].concat(parts)) : parts;
  });
}

// A spelling without accents: umlauts left off and written out (für: fur, fuer), ß as ss.
export function foldings(spelling) {
  const plain = spelling.replace(/\u00df/g, "ss").replace(/\u00e6/g, "ae").replace(/\u0153/g, "oe");
  const strip = (s) => s.normalize("NFD").replace(/\p{M}/gu, "");
  const written = plain.replace(/[\u00e4\u00f6\u00fc]/g, (c) => UMLAUT[c]);
  return unique([strip(plain), strip(written)]);
}

export function dropped(s, i) {
  return s.slice(0, i) + s.slice(i + 1);
}

// A spelling with every doubled letter written once ("begginer": beginer).
export function collapsed(s) {
  return s.replace(/(.)\1+/gu, "$1");
}

// The edits (a letter dropped, added or changed, two neighbours swapped) that make `a` into
// `b`, or limit + 1 when they take more than `limit`.
export function editsApart(a, b, limit) {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let before = null;
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    let least = i;
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      let d = Math.min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost);
      if (before && i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d = Math.min(d, before[j - 2] + 1);
      row.push(d);
      least = Math.min(least, d);
    }
    if (least > limit) return limit + 1;
    before = previous;
    previous = row;
  }
  return Math.min(previous[b.length], limit + 1);
}

// The endings of word forms in each language that a bot may speak, and the letters that an
// ending may replace (English "studies": study; Italian "prezzi": prezzo).
const ENDINGS = {
  en: ["s", "es", "ed", "d", "ing", "er", "r", "est", "st", "ly", "ies", "ied", "ier", "iest", "ily"],
  de: ["e", "en", "n", "er", "ern", "es", "s", "em", "ens", "nen", "st", "t", "et", "te", "ten", "tes",
       "ter", "tem", "est", "ste", "sten", "ster", "stes", "stem"],
  fr: ["s", "x", "e", "es", "\u00e9", "\u00e9e", "\u00e9s", "\u00e9es", "er", "ez", "ent"],
  es: ["s", "es", "a", "as", "o", "os"],
  it: ["a", "e", "i", "o"],
};
const VOWEL_ENDING = /[aeiou]$/;

// The stems that a word may be a form of, the word itself among them; each stem has four
// letters or more. Two words are forms of each other when they share a stem.
export function stems(word, language) {
  const found = new Set();
  const add = (stem) => { if (stem.length >= 4) found.add(stem); };
  add(word);
  for (const ending of ENDINGS[language] || []) {
    if (!word.endsWith(ending) || word.length - ending.length < 3) continue;
    const base = word.slice(0, word.length - ending.length);
    if (language === "en" && /^i(es|ed|er|est|ly)$/.test(ending)) {
      add(base + "y");                                               // studies: study
      continue;
    }
    add(base);
    if (language === "en") {
      if (/^(e|i)/.test(ending)) {
        add(base + "e");                                             // closing: close
        if (/([b-df-hj-np-tv-z])\1$/.test(base)) add(base.slice(0, -1));  // stopped: stop
      }
    }
  }
  // Romance words end in a vowel that their forms change (precio, precios; prezzo, prezzi).
  if ((language === "es" || language === "it" || language === "fr") && VOWEL_ENDING.test(word)) add(word.slice(0, -1));
  return [...found];
}
