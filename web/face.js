// A player's character and its mouth: the character's own mouth pictures when the list of mouth
// pictures has all of them for it, otherwise a mouth drawn over its preview. Methods of Player.
import { loadMouthsList } from "./loading.js";
import { warn } from "./log.js";
import { SHAPES, SHAPE_OF_VISEME, drawMouth } from "./mouth.js";

export const face = {
  loadMouths() {
    const name = this.settings["char"];
    if (!name) return;
    loadMouthsList().then((list) => {
      const shapes = Object.prototype.hasOwnProperty.call(list, name) && Array.isArray(list[name]) ? list[name] : [];
      let complete = true;
      for (let shape = 0; shape < SHAPES; shape++) complete = complete && shapes.indexOf(shape) >= 0;
      if (!complete) {
        if (shapes.length) warn("the character " + name + " has only some of the 13 mouth pictures: its mouth is drawn");
        return;
      }
      this.mouthSource = "pictures";
      this.afterSpeech("canplay", () => this.loadMouthPictures(name));
    });
  },

  loadMouthPictures(name) {
    const pictures = [];
    let waiting = SHAPES;
    let failed = false;
    for (let shape = 0; shape < SHAPES; shape++) {
      const picture = new Image();
      picture.onload = picture.onerror = (event) => {
        if (event.type === "error") failed = true;
        if (--waiting > 0) return;
        if (failed) {
          this.mouthSource = "drawn";
          this.missing("the mouth pictures of the character " + name + " cannot all be shown");
          return;
        }
        this.mouths = pictures;
        this.face.style.visibility = "hidden";
        this.shownShape = -1;
        this.showViseme(Number(this.root.getAttribute("data-viseme")));
      };
      picture.src = this.url("chars/" + name + "/mouth/" + shape + ".png");
      pictures.push(picture);
    }
  },

  showViseme(id) {
    let shape = id >= 0 && id < SHAPE_OF_VISEME.length ? SHAPE_OF_VISEME[id] : 0;
    this.root.setAttribute("data-viseme", String(id));
    this.root.setAttribute("data-shape", String(shape));
    if (!this.speech && !this.mouths) shape = 0;
    if (shape !== this.shownShape) this.drawShape(shape);
  },

  // Shows mouth shape 0 to 12: the character's picture of it, or a drawn mouth over its preview.
  // While the pictures load, the preview shows without a mouth of its own.
  drawShape(shape) {
    this.shownShape = shape;
    const g = this.canvas.getContext("2d");
    g.setTransform(this.canvas.width / 200, 0, 0, this.canvas.height / 200, 0, 0);
    g.clearRect(0, 0, 200, 200);
    if (this.mouths) g.drawImage(this.mouths[shape], 0, 0, 200, 200);
    else if (this.mouthSource === "drawn") drawMouth(g, shape, 100, 108);
  },
};
