// The mouth: which of the 13 mouth shapes each viseme shows, and, for characters without mouth
// pictures, a drawn mouth for each shape.

// Mouth shape (0 at rest, 1 to 12) of each viseme id 0 to 21.
export const SHAPE_OF_VISEME = [0, 11, 11, 11, 10, 11, 9, 2, 12, 9, 12, 11, 9, 3, 6, 7, 8, 5, 4, 7, 9, 1];
export const SHAPES = 13;

// The viseme of the log `visemes` at `ms` milliseconds of the speech; 0 outside it.
export function visemeAt(visemes, ms) {
  for (const v of visemes) if (ms >= v.start && ms < v.end) return v.id;
  return 0;
}

// For characters without mouth pictures, one look per mouth shape 1 to 12: half width and
// half opening, lip thickness, round lips, teeth (1 upper, 2 both, 3 upper on the lower lip)
// and tongue (1 low, 2 raised, 3 between the teeth).
const DRAWN = [
  null,
  { w: 14, h: 0, lip: 4 },                              // 1 lips closed (p b m)
  { w: 6, h: 6, lip: 3.5, round: true },                // 2 small round (w, oo)
  { w: 9, h: 7, lip: 3, round: true, teeth: 1 },        // 3 rounded (r)
  { w: 13, h: 4, lip: 3, teeth: 3 },                    // 4 upper teeth on the lip (f v)
  { w: 13, h: 5, lip: 2.5, teeth: 2, tongue: 3 },       // 5 tongue between the teeth (th)
  { w: 13, h: 9, lip: 2.5, teeth: 1, tongue: 2 },       // 6 open, tongue up (l)
  { w: 15, h: 4, lip: 2.5, teeth: 2 },                  // 7 teeth together (s z t d n)
  { w: 9, h: 8, lip: 5, round: true, teeth: 2 },        // 8 pushed-out lips (sh ch)
  { w: 17, h: 6, lip: 2.5, teeth: 1 },                  // 9 wide, half open (ee, k g, h)
  { w: 14, h: 9, lip: 2.5, teeth: 1, tongue: 1 },       // 10 half open (e)
  { w: 15, h: 15, lip: 2.5, teeth: 1, tongue: 1 },      // 11 wide open (a)
  { w: 11, h: 13, lip: 3.5, round: true, tongue: 1 }    // 12 round and open (o, oy)
];
const LIPS = "#b3404e";
const INSIDE = "#4a0f1a";
const TONGUE = "#de7a86";

// Draws mouth `shape` centred at (x, y) in a 200 x 200 picture.
export function drawMouth(g, shape, x, y) {
  const m = DRAWN[shape];
  if (!m) return;
  g.save();
  g.lineJoin = "round";
  if (!m.h) {
    g.fillStyle = LIPS;
    g.beginPath();
    g.ellipse(x, y, m.w, m.lip, 0, 0, 2 * Math.PI);
    g.fill();
    g.strokeStyle = INSIDE;
    g.lineWidth = 1.5;
    g.beginPath();
    g.moveTo(x - m.w + 2, y);
    g.quadraticCurveTo(x, y + 1.5, x + m.w - 2, y);
    g.stroke();
    g.restore();
    return;
  }
  const top = y - m.h * 0.8;
  const bottom = y + m.h;
  const opening = new Path2D();
  if (m.round) {
    opening.ellipse(x, (top + bottom) / 2, m.w, (bottom - top) / 2, 0, 0, 2 * Math.PI);
  } else {
    opening.moveTo(x - m.w, y);
    opening.quadraticCurveTo(x, y - m.h * 1.6, x + m.w, y);
    opening.quadraticCurveTo(x, y + m.h * 2, x - m.w, y);
    opening.closePath();
  }
  g.fillStyle = INSIDE;
  g.fill(opening);
  g.save();
  g.clip(opening);
  const height = bottom - top;
  g.fillStyle = "#fff";
  if (m.teeth === 1 || m.teeth === 3) g.fillRect(x - m.w, top - 1, 2 * m.w, height * (m.teeth === 3 ? 0.75 : 0.3) + 1);
  if (m.teeth === 2) {
    g.fillRect(x - m.w, top - 1, 2 * m.w, height * 0.5 + 1);
    g.fillRect(x - m.w, y + height * 0.05, 2 * m.w, height);
  }
  g.fillStyle = TONGUE;
  if (m.tongue === 1) {
    g.beginPath();
    g.ellipse(x, bottom, m.w * 0.7, height * 0.35, 0, 0, 2 * Math.PI);
    g.fill();
  }
  if (m.tongue === 2) {
    g.beginPath();
    g.ellipse(x, top + height * 0.45, m.w * 0.45, height * 0.3, 0, 0, 2 * Math.PI);
    g.fill();
  }
  g.restore();
  g.strokeStyle = LIPS;
  g.lineWidth = m.lip;
  g.stroke(opening);
  if (m.teeth === 3) {
    // The lower lip drawn up under the upper teeth.
    g.lineWidth = m.lip + 2;
    g.beginPath();
    g.moveTo(x - m.w * 0.8, y + m.h * 0.6);
    g.quadraticCurveTo(x, y + m.h * 1.3, x + m.w * 0.8, y + m.h * 0.6);
    g.stroke();
  }
  if (m.tongue === 3) {
    g.fillStyle = TONGUE;
    g.beginPath();
    g.ellipse(x, y + 1, m.w * 0.55, 3.5, 0, 0, 2 * Math.PI);
    g.fill();
  }
  g.restore();
}
