// Paints the application's own pictures (welcome backgrounds, logos, payment glyphs and the
// program icon) and writes them under assets/. Run assets/artwork/render.sh after a change;
// the written files are committed, so the build itself never runs this.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The one brand orange. The scenes, the coloured logo and the icon plate all take it from here,
// and shades of it are derived with lighter() and darker(), so changing it recolours several
// written files at once.
const QColor kBrand(0xDC, 0x5D, 0x2A);

// Takes a 0xRRGGBB number and a separate opacity from 0 to 255; rgb(0xFFFFFF, 150) is white at
// about 59 percent.
QColor rgb(unsigned value, int alpha = 255)
{
    // fromRgb ignores the top byte and gives an opaque colour, so the opacity has to be set
    // afterwards.
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

// Leaves the painter with no pen and with this colour as its brush. Code that strokes an open
// curve afterwards must set a pen and clear the brush itself.
void fillPath(QPainter& p, const QPainterPath& path, const QColor& color)
{
    // Without this a pen left by an earlier stroke would outline the shape and widen it by half
    // the pen's width.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void roundRect(QPainter& p, const QRectF& rect, qreal radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fillPath(p, path, color);
}

// rx and ry are half axes, so 36 and 36 give a disc 72 pixels across.
void ellipse(QPainter& p, QPointF centre, qreal rx, qreal ry, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, rx, ry);
}

// The round caps reach half the width beyond both ends. Two limbs sharing a point therefore meet
// in a round joint, which is how drawPerson forms the elbows.
void limb(QPainter& p, QPointF from, QPointF to, qreal width, const QColor& color)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    p.setPen(Qt::NoPen);
}

void limb(QPainter& p, QPointF from, QPointF elbow, QPointF to, qreal width, const QColor& color)
{
    QPainterPath path(from);
    path.quadTo(elbow, to);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

// Covers every pixel, so a scene calls it before painting anything else; the gradient runs
// straight down from top to bottom.
void background(QPainter& p, const QSize& size, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(QRect(QPoint(), size), gradient);
}

// Fades from the colour at the centre to nothing at the radius. Whatever should stay crisp has to
// be painted after it.
void softGlow(QPainter& p, QPointF centre, qreal radius, const QColor& color)
{
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, color);
    // The outer stop keeps the same red, green and blue and only drops the opacity to 0, so the
    // disc, which ends at that same radius, shows no rim.
    QColor clear = color;
    clear.setAlpha(0);
    glow.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

// The style acts twice in drawPerson: afro and bun add a volume behind the head, and each style
// then picks the shape laid over the face. The underscore is there because short is a keyword.
enum class Hair { headWrap, short_, afro, bun };

// The scenes fill this by position, and four neighbouring fields are colours, so reordering them
// would still compile and silently swap skin, hair and clothes.
struct Person {
    QPointF neck;       // base of the neck
    // Nearly every length in drawPerson is a multiple of this, so it scales the whole figure. At
    // 210 the face is about 185 wide and 223 high.
    qreal unit;         // head height
    QColor skin;
    QColor hair;
    QColor top;
    // The collar takes this colour for every hair style; Hair::headWrap uses it for the wrap too.
    QColor accent;      // head wrap or collar
    Hair hairStyle;
};

// A seller seen from the waist up: shoulders at the neck, the head above it.
void drawPerson(QPainter& p, const Person& person, QPointF leftHand, QPointF rightHand)
{
    // Painting runs from back to front: hair volume, torso, neck, arms, head, hair, features. The
    // head centre lies 0.62 units above the neck base and the face reaches 0.53 below it, so the
    // chin overlaps the neck, which starts 0.3 units up.
    const qreal u = person.unit;
    const QPointF head = person.neck + QPointF(0, -0.62 * u);
    const QColor shade = person.skin.darker(118);

    // Painted before the face, which is only 0.44 units in half width against 0.78 here, so a wide
    // ring of hair stays visible around it.
    if (person.hairStyle == Hair::afro)
        ellipse(p, head + QPointF(0, -0.1 * u), 0.78 * u, 0.72 * u, person.hair);
    // The bun reaches from 0.92 to 0.44 units above the head centre and the face ends at 0.53, so
    // the face hides its lower edge.
    if (person.hairStyle == Hair::bun)
        ellipse(p, head + QPointF(0.05 * u, -0.68 * u), 0.26 * u, 0.24 * u, person.hair);

    // Torso.
    QPainterPath torso;
    // The shoulder points. Torso and arms both start from them, so moving them keeps the sleeves
    // attached.
    const QPointF l = person.neck + QPointF(-0.95 * u, 0.28 * u);
    const QPointF r = person.neck + QPointF(0.95 * u, 0.28 * u);
    torso.moveTo(person.neck + QPointF(-0.3 * u, 0));
    torso.quadTo(l + QPointF(0.15 * u, -0.22 * u), l);
    // The hem lies 2.6 units below the shoulders. For a neck at y 560 and a unit of 210 that is
    // about y 1165, below a 1080-pixel picture, so the cut edge stays out of sight.
    torso.lineTo(l + QPointF(-0.15 * u, 2.6 * u));
    torso.lineTo(r + QPointF(0.15 * u, 2.6 * u));
    torso.lineTo(r);
    torso.quadTo(r + QPointF(-0.15 * u, -0.22 * u), person.neck + QPointF(0.3 * u, 0));
    torso.closeSubpath();
    fillPath(p, torso, person.top);

    // Neck and collar.
    roundRect(p, QRectF(person.neck + QPointF(-0.17 * u, -0.3 * u), QSizeF(0.34 * u, 0.42 * u)), 0.1 * u, shade);
    QPainterPath collar;
    // Two curves between the same ends form a crescent. A quadratic curve reaches half the depth
    // of its control point, so they dip 0.21 and 0.1 units and the band is 0.11 thick in the
    // middle.
    collar.moveTo(person.neck + QPointF(-0.32 * u, 0.0));
    collar.quadTo(person.neck + QPointF(0, 0.42 * u), person.neck + QPointF(0.32 * u, 0.0));
    collar.quadTo(person.neck + QPointF(0, 0.2 * u), person.neck + QPointF(-0.32 * u, 0.0));
    fillPath(p, collar, person.accent);

    // Arms: sleeve to the elbow, then the forearm, then the hand.
    const QPointF leftShoulder = l + QPointF(0.1 * u, 0.1 * u);
    const QPointF rightShoulder = r + QPointF(-0.1 * u, 0.1 * u);
    // The elbows depend only on the shoulders while the caller gives the hands, so a distant hand
    // stretches the forearm instead of moving the elbow.
    const QPointF leftElbow = leftShoulder + QPointF(-0.2 * u, 1.25 * u);
    const QPointF rightElbow = rightShoulder + QPointF(0.2 * u, 1.25 * u);
    // Sleeves come first, then forearms, then hands: each later piece covers the round end of the
    // one before it. The slightly darker sleeve keeps the arm distinct from the torso.
    limb(p, leftShoulder, leftElbow, 0.52 * u, person.top.darker(108));
    limb(p, rightShoulder, rightElbow, 0.52 * u, person.top.darker(108));
    limb(p, leftElbow, leftHand, 0.36 * u, person.skin);
    limb(p, rightElbow, rightHand, 0.36 * u, person.skin);
    ellipse(p, leftHand, 0.2 * u, 0.2 * u, person.skin);
    ellipse(p, rightHand, 0.2 * u, 0.2 * u, person.skin);

    // Head: ears, face, hair.
    ellipse(p, head + QPointF(-0.43 * u, 0.05 * u), 0.1 * u, 0.14 * u, shade);
    ellipse(p, head + QPointF(0.43 * u, 0.05 * u), 0.1 * u, 0.14 * u, shade);
    // Painted over the ears, so only their outer parts stick out at the sides.
    ellipse(p, head, 0.44 * u, 0.53 * u, person.skin);

    // The hair goes on after the face because its lower edge forms the hairline on the forehead.
    switch (person.hairStyle) {
    case Hair::headWrap: {
        QPainterPath wrap;
        // The outline starts at the left temple, rises over a crown leaning to the right and
        // returns across the forehead, where its lower edge peaks about 0.24 units above the head
        // centre.
        wrap.moveTo(head + QPointF(-0.47 * u, -0.05 * u));
        wrap.cubicTo(head + QPointF(-0.6 * u, -0.9 * u), head + QPointF(0.2 * u, -1.25 * u), head + QPointF(0.5 * u, -0.55 * u));
        wrap.quadTo(head + QPointF(0.55 * u, -0.2 * u), head + QPointF(0.47 * u, -0.05 * u));
        wrap.quadTo(head + QPointF(0, -0.42 * u), head + QPointF(-0.47 * u, -0.05 * u));
        fillPath(p, wrap, person.accent);
        // Folds of the wrap.
        p.setPen(QPen(person.accent.darker(125), 0.05 * u, Qt::SolidLine, Qt::RoundCap));
        // fillPath left the wrap's colour in the brush; drawPath would otherwise fill the area
        // under each open fold.
        p.setBrush(Qt::NoBrush);
        QPainterPath folds;
        folds.moveTo(head + QPointF(-0.35 * u, -0.5 * u));
        folds.quadTo(head + QPointF(0.05 * u, -0.8 * u), head + QPointF(0.4 * u, -0.55 * u));
        folds.moveTo(head + QPointF(-0.3 * u, -0.28 * u));
        folds.quadTo(head + QPointF(0.05 * u, -0.55 * u), head + QPointF(0.42 * u, -0.3 * u));
        p.drawPath(folds);
        // The knot at the side of the wrap. ellipse() also switches off the pen used for the
        // folds.
        ellipse(p, head + QPointF(0.42 * u, -0.85 * u), 0.2 * u, 0.16 * u, person.accent.darker(110));
        break;
    }
    case Hair::short_: {
        QPainterPath hair;
        // The top of this curve lies about 0.56 units above the head centre, just over the face's
        // 0.53, so the hair reads as close cropped.
        hair.moveTo(head + QPointF(-0.46 * u, 0.0));
        hair.cubicTo(head + QPointF(-0.55 * u, -0.75 * u), head + QPointF(0.55 * u, -0.75 * u), head + QPointF(0.46 * u, 0.0));
        hair.quadTo(head + QPointF(0.38 * u, -0.32 * u), head + QPointF(0.0, -0.36 * u));
        hair.quadTo(head + QPointF(-0.38 * u, -0.32 * u), head + QPointF(-0.46 * u, 0.0));
        fillPath(p, hair, person.hair);
        // Beard line.
        QPainterPath beard;
        // The band runs from ear to ear. At the chin it covers 0.42 to 0.56 units below the
        // centre, which hides the edge of the face at 0.53 and leaves the mouth, ending at 0.34,
        // free.
        beard.moveTo(head + QPointF(-0.42 * u, 0.12 * u));
        beard.quadTo(head + QPointF(-0.3 * u, 0.62 * u), head + QPointF(0, 0.56 * u));
        beard.quadTo(head + QPointF(0.3 * u, 0.62 * u), head + QPointF(0.42 * u, 0.12 * u));
        beard.quadTo(head + QPointF(0.3 * u, 0.44 * u), head + QPointF(0, 0.42 * u));
        beard.quadTo(head + QPointF(-0.3 * u, 0.44 * u), head + QPointF(-0.42 * u, 0.12 * u));
        fillPath(p, beard, person.hair);
        break;
    }
    // Both styles already have their volume behind the head and need only a hairline here; its two
    // lower curves meet left of the middle, as a side parting.
    case Hair::afro:
    case Hair::bun: {
        QPainterPath fringe;
        fringe.moveTo(head + QPointF(-0.46 * u, 0.02 * u));
        fringe.cubicTo(head + QPointF(-0.5 * u, -0.72 * u), head + QPointF(0.5 * u, -0.72 * u), head + QPointF(0.46 * u, 0.02 * u));
        fringe.quadTo(head + QPointF(0.3 * u, -0.3 * u), head + QPointF(-0.1 * u, -0.3 * u));
        fringe.quadTo(head + QPointF(-0.35 * u, -0.25 * u), head + QPointF(-0.46 * u, 0.02 * u));
        fillPath(p, fringe, person.hair);
        break;
    }
    }

    // A calm smiling face: closed eyes and a smile.
    const QColor feature = person.skin.darker(190);
    p.setPen(QPen(feature, 0.045 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. From 0 over 180
    // degrees gives the upper half, an eyelid arched upwards; the mouth runs from 200 to 340
    // degrees, along the bottom of its oval.
    p.drawArc(QRectF(head + QPointF(-0.26 * u, 0.0), QSizeF(0.16 * u, 0.1 * u)), 0, 180 * 16);
    p.drawArc(QRectF(head + QPointF(0.1 * u, 0.0), QSizeF(0.16 * u, 0.1 * u)), 0, 180 * 16);
    p.drawArc(QRectF(head + QPointF(-0.13 * u, 0.18 * u), QSizeF(0.26 * u, 0.16 * u)), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
}

// rect is the front panel. The slab on top overhangs it by 20 on both sides and spans from 16
// above rect.top() to 20 below it, so objects meant to stand on the counter should end within that
// band.
void counter(QPainter& p, const QRectF& rect, const QColor& wood)
{
    roundRect(p, rect, 18, wood);
    roundRect(p, QRectF(rect.left() - 20, rect.top() - 16, rect.width() + 40, 36), 12, wood.lighter(120));
    p.setPen(QPen(wood.darker(115), 4));
    // Plank joints start 120 in, repeat every 180 and stop 60 short of the right edge. A panel
    // from 820 to 1940 gets six, at 940 up to 1840.
    for (qreal x = rect.left() + 120; x < rect.right() - 60; x += 180)
        p.drawLine(QPointF(x, rect.top() + 60), QPointF(x, rect.bottom()));
    p.setPen(Qt::NoPen);
}

// base is the middle of the bottom edge and everything grows upwards from it, 250 pixels at scale
// 1. The receipt goes first, so that the body, starting at -180, hides its lowest 20 pixels and it
// seems to come out of a slot.
void paymentTerminal(QPainter& p, QPointF base, qreal scale)
{
    // Receipt coming out of the top.
    roundRect(p, QRectF(base + QPointF(-38 * scale, -250 * scale), QSizeF(76 * scale, 90 * scale)), 4, rgb(0xFAF7F2));
    p.setPen(QPen(rgb(0xC9C2B8), 3 * scale));
    // Four printed lines, the odd ones shorter. The last lies at -184, just above the top of the
    // body.
    for (int i = 0; i < 4; ++i)
        p.drawLine(base + QPointF(-24 * scale, (-232 + 16 * i) * scale), base + QPointF((i % 2 ? 10 : 24) * scale, (-232 + 16 * i) * scale));
    p.setPen(Qt::NoPen);
    roundRect(p, QRectF(base + QPointF(-70 * scale, -180 * scale), QSizeF(140 * scale, 180 * scale)), 22 * scale, rgb(0x2B2F36));
    roundRect(p, QRectF(base + QPointF(-52 * scale, -160 * scale), QSizeF(104 * scale, 64 * scale)), 8 * scale, kBrand.lighter(115));
    // Nine keys of 24 by 16 on a pitch of 32 by 24, reaching from -84 to -20 and so staying below
    // the display, which ends at -96.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            roundRect(p, QRectF(base + QPointF((-46 + col * 32) * scale, (-84 + row * 24) * scale), QSizeF(24 * scale, 16 * scale)),
                      4 * scale, rgb(0x555B66));
}

// base is the middle of the pot's bottom. The leaves are painted first so that the pot hides the
// point where they meet.
void plant(QPainter& p, QPointF base, qreal scale, const QColor& leaf)
{
    for (int i = 0; i < 7; ++i) {
        // Each leaf needs a fresh transform; without save and restore the shifts and turns would
        // add up from leaf to leaf.
        p.save();
        p.translate(base + QPointF(0, -70 * scale));
        // Seven leaves fan out from -75 to 75 degrees in steps of 25.
        p.rotate(-75 + i * 25);
        // The centre lies one half length above the origin, so the leaf's lower tip is on the
        // pivot and it swings around that tip.
        ellipse(p, QPointF(0, -70 * scale), 22 * scale, 70 * scale, i % 2 ? leaf : leaf.darker(115));
        p.restore();
    }
    QPainterPath pot;
    // The rim is 90 above the base and the leaves' pivot 70, so the joint lies inside the pot.
    pot.moveTo(base + QPointF(-60 * scale, -90 * scale));
    pot.lineTo(base + QPointF(60 * scale, -90 * scale));
    pot.lineTo(base + QPointF(45 * scale, 0));
    pot.lineTo(base + QPointF(-45 * scale, 0));
    pot.closeSubpath();
    fillPath(p, pot, rgb(0xE9E1D6));
}

// y is the top of the board, on which the goods stand. colors must not be empty, since its size is
// a divisor, and seed must not be negative, since it leads to a list index. The same arguments
// give the same row, so repeated runs agree.
void shelfOfGoods(QPainter& p, qreal left, qreal right, qreal y, const QList<QColor>& colors, int seed)
{
    roundRect(p, QRectF(left, y, right - left, 18), 6, rgb(0x8A5A3C));
    qreal x = left + 20;
    int i = seed;
    // The margin of 80 lets the widest item, a box of 70, start at the last allowed place and
    // still end 10 before the right edge.
    while (x < right - 80) {
        const QColor color = colors[i % colors.size()];
        // For these non-negative numbers this equals i % 3, so box, jar and bottle take turns and
        // the seed picks which comes first.
        const int kind = (i * 7 + 3) % 3;
        if (kind == 0) { // box
            // Varies the height between 90 and 149 without random numbers: items 0, 3 and 6 give
            // 90, 141 and 132.
            const qreal h = 90 + (i * 37) % 60;
            roundRect(p, QRectF(x, y - h, 70, h), 8, color);
            roundRect(p, QRectF(x + 12, y - h + 18, 46, 14), 4, color.lighter(135));
            // Each kind advances by its own width plus a gap of 14: 70 + 14 here, 60 + 14 for a
            // jar, 50 + 14 for a bottle.
            x += 84;
        } else if (kind == 1) { // jar
            roundRect(p, QRectF(x, y - 100, 60, 100), 18, color);
            roundRect(p, QRectF(x + 6, y - 116, 48, 20), 6, color.darker(130));
            roundRect(p, QRectF(x + 10, y - 70, 40, 30), 6, rgb(0xFFFFFF, 150));
            x += 74;
        } else { // bottle
            roundRect(p, QRectF(x + 14, y - 150, 22, 40), 6, color.darker(120));
            roundRect(p, QRectF(x, y - 118, 50, 118), 20, color);
            x += 64;
        }
        ++i;
    }
}

// The cord hangs from the top edge of the picture, so length is also the y of the shade's upper
// edge.
void pendantLamp(QPainter& p, qreal x, qreal length, const QColor& shade)
{
    p.setPen(QPen(rgb(0x1F2A33), 4));
    p.drawLine(QPointF(x, 0), QPointF(x, length));
    p.setPen(Qt::NoPen);
    // The light is laid down before the shade, which would otherwise be tinted by it.
    softGlow(p, QPointF(x, length + 40), 190, rgb(0xFFE2A8, 110));
    QPainterPath cone;
    cone.moveTo(x - 26, length);
    cone.lineTo(x + 26, length);
    cone.lineTo(x + 80, length + 70);
    cone.lineTo(x - 80, length + 70);
    cone.closeSubpath();
    fillPath(p, cone, shade);
    // The bulb straddles the shade's lower edge, so it is painted last to show in front of it.
    ellipse(p, QPointF(x, length + 72), 28, 12, rgb(0xFFF1CF));
}

// The seller behind her stall, shelves of goods behind her.
QImage sellerWoman(const QSize& size)
{
    // A new QImage has undefined pixels until background() fills it. The coordinates below are
    // fixed for 1920 by 1080; another size would crop the scene or leave bare gradient, not scale
    // it.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    background(p, size, rgb(0xF6C9A0), rgb(0xE98E5B));
    softGlow(p, QPointF(1500, 260), 520, rgb(0xFFE7C2, 170));
    softGlow(p, QPointF(300, 900), 420, rgb(0xC2553A, 90));

    // The stall's wall and shelves.
    roundRect(p, QRectF(880, 120, 1000, 820), 40, rgb(0xF3D9BC));
    const QList<QColor> goods{rgb(0x2E8B7A), kBrand, rgb(0xF2B134), rgb(0x3D5A80), rgb(0xB24C63), rgb(0x6A994E)};
    // The seeds 0, 2 and 4 make the three rows start with a box, a bottle and a jar, each in a
    // different colour, so they don't look copied.
    shelfOfGoods(p, 920, 1840, 340, goods, 0);
    shelfOfGoods(p, 920, 1840, 560, goods, 2);
    shelfOfGoods(p, 920, 1840, 780, goods, 4);

    // The striped awning above the stall.
    for (int i = 0; i < 10; ++i) {
        QPainterPath stripe;
        // Ten stripes of 104 cover 860 to 1900, which overhangs the wall's 880 to 1880 by 20 on
        // each side.
        const qreal x = 860 + i * 104;
        stripe.moveTo(x, 70);
        stripe.lineTo(x + 104, 70);
        stripe.lineTo(x + 104, 150);
        stripe.quadTo(x + 52, 200, x, 150);
        stripe.closeSubpath();
        fillPath(p, stripe, i % 2 ? rgb(0xFFF4E6) : kBrand);
    }

    // She stands between the shelves and the counter in painting order: the counter's slab,
    // starting at y 824, then hides everything of her below it, including the lower part of the
    // hand at 820.
    drawPerson(p, {QPointF(1330, 560), 210, rgb(0x8D5524), rgb(0x2B1B12), rgb(0x2E8B7A), kBrand, Hair::headWrap},
               QPointF(1170, 820), QPointF(1520, 800));
    counter(p, QRectF(820, 840, 1120, 260), rgb(0xA86B45));
    // The base at 830 falls within the slab. Being painted after her, the terminal covers much of
    // the hand at (1520, 800).
    paymentTerminal(p, QPointF(1560, 830), 1.0);
    // A basket of fruit on the counter.
    roundRect(p, QRectF(1020, 760, 200, 80), 30, rgb(0xC99A5B));
    ellipse(p, QPointF(1060, 750), 36, 36, rgb(0xF2B134));
    ellipse(p, QPointF(1120, 740), 38, 38, kBrand);
    ellipse(p, QPointF(1180, 752), 34, 34, rgb(0x6A994E));
    plant(p, QPointF(1840, 840), 1.2, rgb(0x4C8C4A));
    return image;
}

// A café owner at his counter, phone in hand, under warm lamps.
QImage loginImageMan(const QSize& size)
{
    // As in sellerWoman, background() has to fill the undefined pixels first, and the positions
    // below assume 1920 by 1080.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    background(p, size, rgb(0x2F5D62), rgb(0x1D3B40));
    softGlow(p, QPointF(1400, 380), 600, rgb(0x5E8C87, 150));

    // Back wall with a menu board and cups on a shelf.
    roundRect(p, QRectF(1500, 200, 360, 300), 18, rgb(0x1B2B2E));
    p.setPen(QPen(rgb(0xF4EDE4, 200), 8, Qt::SolidLine, Qt::RoundCap));
    // The rows of the menu alternate between 260 and 180 pixels, so they look like text of uneven
    // length.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(1540, 250 + i * 50), QPointF(1540 + (i % 2 ? 180 : 260), 250 + i * 50));
    p.setPen(Qt::NoPen);
    roundRect(p, QRectF(860, 520, 560, 16), 6, rgb(0x8A5A3C));
    for (int i = 0; i < 6; ++i) {
        // The cups end at y 520, exactly where the shelf board begins.
        roundRect(p, QRectF(890 + i * 88, 450, 60, 70), 12, i % 2 ? rgb(0xF4EDE4) : kBrand.lighter(110));
        ellipse(p, QPointF(955 + i * 88, 485), 14, 16, rgb(0x000000, 0));
    }
    pendantLamp(p, 1000, 120, rgb(0xF2B134));
    pendantLamp(p, 1320, 80, kBrand);
    pendantLamp(p, 1640, 130, rgb(0xF2B134));

    drawPerson(p, {QPointF(1290, 600), 200, rgb(0x5C3A21), rgb(0x1A1110), kBrand, rgb(0xF4EDE4), Hair::short_},
               QPointF(1150, 840), QPointF(1440, 700));
    // The phone in his raised hand.
    roundRect(p, QRectF(1405, 600, 70, 124), 14, rgb(0x20242A));
    roundRect(p, QRectF(1413, 612, 54, 96), 8, rgb(0x7FD1AE));
    // Paints the right hand again over the phone so that he seems to grip it. Position, skin
    // colour and radius (0.2 of the unit 200) repeat what drawPerson used and have to change
    // together with it.
    ellipse(p, QPointF(1440, 700), 40, 40, rgb(0x5C3A21));

    counter(p, QRectF(780, 850, 1200, 260), rgb(0x6B4A35));
    // Coffee machine and cups on the counter.
    roundRect(p, QRectF(1600, 640, 200, 220), 20, rgb(0xC8CDD2));
    // The machine ends at y 860 and the cups at 850, both within the slab's 834 to 870, so they
    // stand on the counter.
    roundRect(p, QRectF(1630, 680, 140, 60), 10, rgb(0x2B2F36));
    roundRect(p, QRectF(1660, 790, 80, 60), 8, rgb(0xF4EDE4));
    roundRect(p, QRectF(960, 790, 70, 60), 14, rgb(0xF4EDE4));
    roundRect(p, QRectF(1040, 800, 60, 50), 14, kBrand);
    return image;
}

// A boutique owner with her tablet between racks of clothes.
QImage loginImageWoman(const QSize& size)
{
    // Another opaque scene laid out for 1920 by 1080; the background again comes first to cover
    // the undefined pixels.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    background(p, size, rgb(0xE9D5E4), rgb(0xB98AAE));
    softGlow(p, QPointF(1350, 300), 560, rgb(0xFFF3FA, 170));
    softGlow(p, QPointF(200, 200), 380, rgb(0xD9A5C8, 120));

    // A clothes rack behind her.
    p.setPen(QPen(rgb(0x4A3B52), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(880, 260), QPointF(1860, 260));
    p.drawLine(QPointF(900, 260), QPointF(900, 960));
    p.drawLine(QPointF(1840, 260), QPointF(1840, 960));
    p.setPen(Qt::NoPen);
    const QList<QColor> clothes{rgb(0xF2B134), rgb(0x2E8B7A), kBrand, rgb(0x3D5A80), rgb(0xF4EDE4), rgb(0xB24C63)};
    // Nine garments on a pitch of 100 fill the rail. Six colours and three lengths (hems at 560,
    // 600 and 640) repeat at different rates, and each hem, 112 wide, slightly overlaps its
    // neighbour.
    for (int i = 0; i < 9; ++i) {
        const qreal x = 940 + i * 100;
        p.setPen(QPen(rgb(0x4A3B52), 5));
        p.drawLine(QPointF(x + 40, 262), QPointF(x + 40, 290));
        p.setPen(Qt::NoPen);
        QPainterPath garment;
        garment.moveTo(x, 300);
        garment.lineTo(x + 80, 300);
        garment.lineTo(x + 96, 560 + (i % 3) * 40);
        garment.lineTo(x - 16, 560 + (i % 3) * 40);
        garment.closeSubpath();
        fillPath(p, garment, clothes[i % clothes.size()]);
    }

    // drawPerson's own hands end up behind the tablet painted next; they only give the forearms
    // their direction.
    drawPerson(p, {QPointF(1300, 560), 205, rgb(0x7B4B2A), rgb(0x1E1412), rgb(0xF2B134), rgb(0x2E8B7A), Hair::afro},
               QPointF(1210, 850), QPointF(1390, 830));
    // The tablet she holds, showing a completed sale.
    roundRect(p, QRectF(1180, 720, 260, 180), 20, rgb(0x2B2F36));
    // Inset by 16 on all sides, which leaves an even frame around the screen.
    roundRect(p, QRectF(1196, 736, 228, 148), 12, rgb(0xFFFFFF));
    ellipse(p, QPointF(1310, 800), 40, 40, rgb(0x3FAE6A));
    p.setPen(QPen(rgb(0xFFFFFF), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick on the green disc. drawPolyline only strokes, so the brush still set from the disc
    // does not fill it.
    p.drawPolyline(QPolygonF{QPointF(1290, 800), QPointF(1305, 815), QPointF(1332, 786)});
    p.setPen(Qt::NoPen);
    roundRect(p, QRectF(1250, 852, 120, 12), 6, rgb(0xD6D9DE));
    // The visible hands, painted over the tablet's left and right edges so that she holds it.
    // Their colour must match the skin given to drawPerson above.
    ellipse(p, QPointF(1190, 820), 36, 36, rgb(0x7B4B2A));
    ellipse(p, QPointF(1430, 810), 36, 36, rgb(0x7B4B2A));

    // Shopping bags at her feet.
    roundRect(p, QRectF(1580, 820, 150, 180), 16, kBrand);
    p.setPen(QPen(kBrand.darker(130), 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The upper half of an oval centred on the bag at x 1655. It ends at y 815 and the round caps,
    // 5 more, reach the bag's top edge at 820.
    p.drawArc(QRectF(1620, 770, 70, 90), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    roundRect(p, QRectF(1700, 870, 120, 140), 14, rgb(0xF4EDE4));
    plant(p, QPointF(860, 1000), 1.3, rgb(0x4C8C4A));
    return image;
}

// The brand mark: a shopping bag whose handle is an arc, with a rising spark on its face.
void drawMark(QPainter& p, const QRectF& box, const QColor& color, const QColor& cutout)
{
    // The mark is drawn on a grid of 100 units taken from the width alone, so box should be
    // square; a flatter one would be overrun at the bottom.
    const qreal u = box.width() / 100.0;
    auto at = [&](qreal x, qreal y) { return box.topLeft() + QPointF(x * u, y * u); };
    p.setPen(QPen(color, 9 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc ends at grid height 26 and its caps reach 30.5, past the bag's top at 28, so handle
    // and bag join without a gap.
    p.drawArc(QRectF(at(32, 6), QSizeF(36 * u, 40 * u)), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    QPainterPath bag;
    bag.moveTo(at(14, 28));
    bag.lineTo(at(86, 28));
    bag.lineTo(at(92, 90));
    bag.quadTo(at(92, 96), at(86, 96));
    bag.lineTo(at(14, 96));
    bag.quadTo(at(8, 96), at(8, 90));
    bag.closeSubpath();
    fillPath(p, bag, color);
    // A rising line with an arrow head, cut out of the bag (punched through when transparent).
    p.save();
    // Painting a transparent colour normally changes nothing; Clear erases whatever the stroke
    // covers. It needs an image with an alpha channel, and the surrounding save and restore keep
    // the mode from affecting later painting.
    if (cutout.alpha() == 0)
        p.setCompositionMode(QPainter::CompositionMode_Clear);
    // When clearing, only the stroke's shape counts, so the black never shows.
    p.setPen(QPen(cutout.alpha() == 0 ? Qt::black : cutout, 8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{at(26, 78), at(42, 62), at(54, 70), at(74, 48)});
    // The arrow head shares its corner (74, 48) with the end of the line; moving one means moving
    // both.
    p.drawPolyline(QPolygonF{at(60, 48), at(74, 48), at(74, 62)});
    p.restore();
}

// The transparent cutout makes the rising line a real hole, so the surface behind the logo shows
// through it in either colour.
QImage logo(const QColor& color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The pixels are undefined at first, and the area around the mark is never painted, so it has
    // to be cleared here.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(side * 0.04, side * 0.04, side * 0.92, side * 0.92), color, Qt::transparent);
    return image;
}

// The line takes the plate's own colour instead of being punched out: clearing would cut through
// the plate as well and leave a hole in the icon.
QImage programIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundRect(p, QRectF(0, 0, side, side), side * 0.22, kBrand);
    drawMark(p, QRectF(side * 0.18, side * 0.16, side * 0.64, side * 0.64), Qt::white, kBrand);
    return image;
}

// Payment glyphs: white on transparent, tinted by the button that shows them.
QImage glyph(const std::function<void(QPainter&, qreal)>& draw)
{
    const int side = 128;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Hands the drawing function the size of one unit, 1.28 pixels, so that glyphs are described
    // on a 100 by 100 grid whatever side is.
    draw(p, side / 100.0);
    return image;
}

void wallet(QPainter& p, qreal u)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(10 * u, 26 * u, 80 * u, 60 * u), 10 * u, 10 * u);
    QPainterPath clasp;
    clasp.addRoundedRect(QRectF(62 * u, 46 * u, 34 * u, 22 * u), 7 * u, 7 * u);
    // The clasp is taken out of the body's outline, so those pixels stay transparent. It reaches
    // to 96 while the body ends at 90, which makes it a notch open to the right, with the stud
    // painted inside it.
    fillPath(p, body.subtracted(clasp), Qt::white);
    ellipse(p, QPointF(74 * u, 57 * u), 4.5 * u, 4.5 * u, Qt::white);
    roundRect(p, QRectF(18 * u, 14 * u, 60 * u, 10 * u), 4 * u, Qt::white);
}

void phone(QPainter& p, qreal u)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(28 * u, 6 * u, 44 * u, 88 * u), 10 * u, 10 * u);
    QPainterPath screen;
    screen.addRoundedRect(QRectF(34 * u, 16 * u, 32 * u, 62 * u), 4 * u, 4 * u);
    // Subtracting the screen leaves a frame 6 units thick at the sides, 10 at the top and 16 at
    // the bottom.
    fillPath(p, body.subtracted(screen), Qt::white);
    ellipse(p, QPointF(50 * u, 86 * u), 3.5 * u, 3.5 * u, Qt::transparent);
}

void cart(QPainter& p, qreal u)
{
    p.setPen(QPen(Qt::white, 8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Handle and undercarriage in one stroke. Its lower run at 66 is 8 thick, which leaves narrow
    // gaps to the basket ending at 56 and the wheels starting at 74.
    p.drawPolyline(QPolygonF{QPointF(6 * u, 16 * u), QPointF(20 * u, 16 * u), QPointF(32 * u, 66 * u), QPointF(80 * u, 66 * u)});
    p.setPen(Qt::NoPen);
    QPainterPath basket;
    basket.moveTo(24 * u, 26 * u);
    basket.lineTo(92 * u, 26 * u);
    basket.lineTo(82 * u, 56 * u);
    basket.lineTo(31 * u, 56 * u);
    basket.closeSubpath();
    fillPath(p, basket, Qt::white);
    ellipse(p, QPointF(38 * u, 82 * u), 8 * u, 8 * u, Qt::white);
    ellipse(p, QPointF(74 * u, 82 * u), 8 * u, 8 * u, Qt::white);
}

void gift(QPainter& p, qreal u)
{
    QPainterPath box;
    box.addRoundedRect(QRectF(14 * u, 44 * u, 72 * u, 48 * u), 6 * u, 6 * u);
    box.addRoundedRect(QRectF(8 * u, 28 * u, 84 * u, 18 * u), 5 * u, 5 * u);
    QPainterPath ribbon;
    ribbon.addRect(QRectF(45 * u, 28 * u, 10 * u, 64 * u));
    // The ribbon is a strip 10 wide missing from lid and box, so it shows as a gap and not as a
    // second colour.
    fillPath(p, box.subtracted(ribbon), Qt::white);
    p.setPen(QPen(Qt::white, 7 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawEllipse fills with the current brush, so it must be cleared for the loops of the bow to
    // stay hollow. Their strokes reach 29.5, just into the lid that starts at 28.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(26 * u, 8 * u, 22 * u, 18 * u));
    p.drawEllipse(QRectF(52 * u, 8 * u, 22 * u, 18 * u));
    p.setPen(Qt::NoPen);
}

// A banknote of the cash fund count: a tinted note with a lighter panel, a round watermark and
// its value in large figures.
QImage banknote(const QString& value, const QColor& tint)
{
    const QSize size(256, 152);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), tint);
    // Bands of 8 every 17 pixels, the last ending at 144 of 152. The panel painted next leaves
    // them visible only in the 14-pixel margin.
    for (int i = 0; i < 9; ++i)
        p.fillRect(QRectF(0, i * 17.0, size.width(), 8), tint.lighter(106));
    roundRect(p, QRectF(14, 14, size.width() - 28, size.height() - 28), 10, tint.lighter(125));
    ellipse(p, QPointF(62, 76), 34, 34, tint.lighter(150));
    ellipse(p, QPointF(62, 76), 22, 22, tint.darker(115));
    // No family is named, so the application's default font is used and the figures can look
    // different on another machine.
    QFont font;
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(tint.darker(190));
    // The field runs from x 100 to 240, between the watermark's right edge at 96 and the panel's
    // at 242, and is centred on the same height as the watermark.
    p.drawText(QRectF(100, 30, size.width() - 116, 92), Qt::AlignRight | Qt::AlignVCenter, value);
    return image;
}

// A coin of the count: a golden disc with a rim and its value (none for the mixed coins).
void coin(QPainter& p, QPointF centre, qreal radius, const QString& value)
{
    // Three discs, each smaller than the last and painted over it; the rings left at 100 and 86
    // percent of the radius form the rim.
    ellipse(p, centre, radius, radius, rgb(0xB8860B));
    ellipse(p, centre, radius * 0.86, radius * 0.86, rgb(0xE8C15A));
    ellipse(p, centre, radius * 0.72, radius * 0.72, rgb(0xD9A935));
    if (value.isEmpty())
        return;
    QFont font;
    // Ties the figures to the coin's size, rounded down: a radius of 62 gives 43 pixels.
    font.setPixelSize(int(radius * 0.7));
    font.setBold(true);
    p.setFont(font);
    p.setPen(rgb(0x6B4E0A));
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, value);
}

QImage coinPicture(bool several)
{
    const QSize size(256, 152);
    // The group keeps an alpha channel so that it can lie on any surface, while the single coin is
    // opaque on a pale ground. main() has to store them accordingly: PNG keeps transparency, JPEG
    // cannot.
    QImage image(size, several ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(several ? QColor(Qt::transparent) : rgb(0xF3EBDD));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (several) {
        coin(p, QPointF(80, 86), 50, QStringLiteral("100"));
        coin(p, QPointF(170, 70), 42, QStringLiteral("50"));
        // Painted last because it overlaps the coin of 50 and should lie in front.
        coin(p, QPointF(196, 118), 28, QStringLiteral("25"));
    } else {
        coin(p, QPointF(128, 76), 62, QStringLiteral("500"));
    }
    return image;
}

// A quality of -1 leaves the choice to the format's writer. A failure is reported and returned,
// not thrown, so the caller can go on with the next picture.
bool save(const QImage& image, const QString& path, const char* format, int quality)
{
    // The format is named explicitly; when Qt has no plugin able to write it, write() fails and
    // the message below tells why.
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Text on banknotes and coins needs Qt's font system, which exists only once the application
    // object does.
    QApplication application(argc, argv);
    // The first argument names the assets folder; without it "assets" is looked up from the
    // working directory.
    const QDir assets(application.arguments().value(1, QStringLiteral("assets")));
    // This folder must exist already, since QImageWriter creates files but no folders.
    const QString images = assets.filePath(QStringLiteral("images"));
    const QSize backgroundSize(1920, 1080);
    bool ok = true;
    // &= does not short-circuit, so every picture is still attempted after a failure and one run
    // reports all of them.
    ok &= save(sellerWoman(backgroundSize), images + "/seller-woman.jpg", "jpg", 82);
    ok &= save(loginImageMan(backgroundSize), images + "/login-image-man.webp", "webp", 82);
    ok &= save(loginImageWoman(backgroundSize), images + "/login-image-woman.webp", "webp", 82);
    ok &= save(logo(Qt::white, 128), images + "/tessaly_white.png", "png", -1);
    ok &= save(logo(kBrand, 128), images + "/marchant.png", "png", -1);
    ok &= save(glyph(wallet), images + "/wallet.png", "png", -1);
    ok &= save(glyph(phone), images + "/iphone.png", "png", -1);
    ok &= save(glyph(cart), images + "/cart.png", "png", -1);
    ok &= save(glyph(gift), images + "/gift.png", "png", -1);
    const QString notes = images + "/illustrations";
    // Creates missing parents too and does nothing when the folder is already there.
    QDir().mkpath(notes);
    ok &= save(banknote(QStringLiteral("10000"), rgb(0x6A8CAF)), notes + "/10k.jpg", "jpg", 88);
    ok &= save(banknote(QStringLiteral("5000"), rgb(0x8E6FAF)), notes + "/5k.jpg", "jpg", 88);
    ok &= save(banknote(QStringLiteral("2000"), rgb(0x5FA37A)), notes + "/2k.jpg", "jpg", 88);
    ok &= save(banknote(QStringLiteral("1000"), rgb(0xC9875A)), notes + "/1k.jpg", "jpg", 88);
    ok &= save(coinPicture(false), notes + "/5c.jpg", "jpg", 88);
    ok &= save(coinPicture(true), notes + "/coins.png", "png", -1);
    // The path climbs out of the assets folder, so host/win32 has to exist beside it, also when
    // another folder is given as the argument.
    ok &= save(programIcon(128), assets.filePath(QStringLiteral("../host/win32/merchant.ico")), "ico", -1);
    // A single failed picture makes the exit status 1, so a calling script can notice it.
    return ok ? 0 : 1;
}
