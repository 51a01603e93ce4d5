// Details of problems go to the browser's console.
export function warn(message) {
  if (typeof console !== "undefined" && console.warn) console.warn("Parlomat: " + message);
}
