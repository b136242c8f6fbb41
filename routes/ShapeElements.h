#pragma once
// Circle zones and rectangle areas: drawn from two client points, outlined in the colour of
// the header in ObjectBuffer and, when filled, shaded with a sparse dot pattern that lets
// the chart show through.
namespace ui { class DC; }

enum : int { kShapeCircle = 6, kShapeRectangle = 7 };

// (x1, y1) is the circle's centre or the rectangle's first corner, (x2, y2) a point on the
// rim or the opposite corner, in client pixels. fill > 0 shades the inside.
void DrawShapeElement(ui::DC& dc, int x1, int y1, int x2, int y2, int type, int fill);
