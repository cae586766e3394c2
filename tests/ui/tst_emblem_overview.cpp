// Writes the overview sheet of every emblem for people to look at: white
// glass on the deep cobalt ground, flat light on the page colour, and a row
// at 16 px, grouped in position order.
#include "EmblemProbe.h"

#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

// Paints one tall image from the full list of identities and saves it as a PNG. The test checks
// only that the file can be written and read back at the same size; how the emblems look is left
// to the viewer. The identities are first sorted into groups, the image height is worked out from
// the group sizes, and then a running y moves down past each band and its rows. The height formula
// and the steps of y have to change together, or the last strips fall outside the image.
class EmblemOverviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheSheet();
};

namespace {

constexpr int kMargin = 32;
constexpr int kColumns = 9;
// A cell holds two 76-pixel tiles with 6 pixels between them, 158 in all, drawn 4 in from the
// cell's left edge, which leaves 8 before the next cell.
constexpr int kCellWidth = 170;
// Tile 76, gap 4 and label 28 take 108 of these pixels; the other 8 separate the rows.
constexpr int kCellHeight = 116;
// A 64-pixel emblem with 6 pixels of ground on each side.
constexpr int kTile = 76;
constexpr int kBand = 40;
const QColor kInkText(0x22, 0x2B, 0x3A);
const QColor kMutedText(0x5B, 0x66, 0x78);
const QColor kSheet(0xF7, 0xF8, 0xFB);

void cobaltGround(QPainter &p, const QRectF &rect, qreal radius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(0x1D, 0x4E, 0x89));
    gradient.setColorAt(1, QColor(0x0D, 0x1C, 0x38));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(rect, radius, radius);
}

void pageGround(QPainter &p, const QRectF &rect, qreal radius)
{
    p.setPen(QPen(QColor(0xDC, 0xE1, 0xEA), 1));
    p.setBrush(PelkEmblemTone::pageColor());
    // Moving the rectangle in by half a pixel puts the 1-pixel outline on whole pixels and keeps
    // it inside the tile.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QFont font(int pixelSize, int weight)
{
    QFont f(QStringLiteral("Inter"));
    // Sized in pixels rather than points, so the text fits the fixed boxes whatever the DPI.
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString groupTitle(PelkAppIdentity::Group group, int count)
{
    switch (group) {
    case PelkAppIdentity::Group::productivity: return QStringLiteral("Productivity · %1").arg(count);
    case PelkAppIdentity::Group::media: return QStringLiteral("Media · %1").arg(count);
    case PelkAppIdentity::Group::systemNet: return QStringLiteral("System & network · %1").arg(count);
    }
    // Reached only by a value outside the three groups; its band would get an empty title.
    return {};
}

} // namespace

void EmblemOverviewTest::writesTheSheet()
{
    const auto all = PelkAppIdentity::allCases();
    // QMap walks its keys in ascending order, so the bands follow the enum values, while each list
    // keeps the order of allCases().
    QMap<PelkAppIdentity::Group, QList<PelkAppIdentity>> groups;
    for (PelkAppIdentity identity : all)
        groups[identity.group()].append(identity);

    int rows = 0;
    // Rounds up: 9 members give (9 + 8) / 9 = 1 row, 10 members give 2.
    for (const auto &members : groups)
        rows += (int(members.size()) + kColumns - 1) / kColumns;
    const int width = 2 * kMargin + kColumns * kCellWidth;
    // Below their band the two strips need 8 + 30 + 8 + 30 = 76 pixels; 80 leaves 4 spare above
    // the bottom margin.
    const int smallStrip = 2 * 34 + 12;
    const int height = 2 * kMargin + 44 + int(groups.size()) * (kBand + 8) + rows * kCellHeight + kBand + smallStrip;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheet);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    p.setPen(kInkText);
    p.setFont(font(22, QFont::DemiBold));
    p.drawText(QRect(kMargin, kMargin, width - 2 * kMargin, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Suite emblems"));
    p.setPen(kMutedText);
    p.setFont(font(13, QFont::Normal));
    p.drawText(QRect(kMargin, kMargin, width - 2 * kMargin, 30), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("white glass at 64 px · flat light at 64 px · position order"));

    int y = kMargin + 44;
    const PelkEmblemTone flat = EmblemProbe::flatCobalt();
    // A group enters the map only when an identity is appended to it, so first() and last() below
    // have a member to return.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QRect band(kMargin, y, width - 2 * kMargin, kBand);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE6, 0xEB, 0xF3));
        p.drawRoundedRect(band, 10, 10);
        p.setPen(kInkText);
        p.setFont(font(15, QFont::DemiBold));
        p.drawText(band.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, groupTitle(it.key(), int(it->size())));
        p.setPen(kMutedText);
        p.setFont(font(12, QFont::Normal));
        p.drawText(band.adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("positions %1–%2").arg(it->first().position()).arg(it->last().position()));
        y += kBand + 8;
        for (int i = 0; i < it->size(); ++i) {
            const PelkAppIdentity identity = it->at(i);
            // For i = 10 the cell is column 1 of row 1, so x = 32 + 170 + 4 = 206 and the tile
            // sits one cell height below y.
            const int x = kMargin + (i % kColumns) * kCellWidth + 4;
            const int top = y + (i / kColumns) * kCellHeight;
            const QRect glassTile(x, top, kTile, kTile);
            const QRect flatTile(x + kTile + 6, top, kTile, kTile);
            cobaltGround(p, glassTile, 16);
            pageGround(p, flatTile, 16);
            const PelkEmblemImage emblem = PelkEmblemRenderer::image(identity, 64, 1, false);
            p.drawImage(QRect(glassTile.x() + 6, glassTile.y() + 6, 64, 64), emblem.image);
            p.drawImage(QRect(flatTile.x() + 6, flatTile.y() + 6, 64, 64),
                        PelkEmblemRenderer::renderBitmap(identity, 64, flat));
            // pageGround() leaves its outline pen set, so the label colour has to be chosen again
            // for each emblem.
            p.setPen(kMutedText);
            p.setFont(font(11, QFont::Normal));
            const QRect label(x, top + kTile + 4, 2 * kTile + 6, 28);
            p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(identity.position()) + QStringLiteral("  ") + identity.rawValue());
        }
        y += int((it->size() + kColumns - 1) / kColumns) * kCellHeight;
    }

    // Every emblem at 16 px, where legibility is decided.
    const QRect band(kMargin, y, width - 2 * kMargin, kBand);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE6, 0xEB, 0xF3));
    p.drawRoundedRect(band, 10, 10);
    p.setPen(kInkText);
    p.setFont(font(15, QFont::DemiBold));
    p.drawText(band.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("All 76 at 16 px"));
    y += kBand + 8;
    const QRect glassStrip(kMargin, y, width - 2 * kMargin, 30);
    const QRect flatStrip(kMargin, y + 38, width - 2 * kMargin, 30);
    cobaltGround(p, glassStrip, 8);
    pageGround(p, flatStrip, 8);
    // The strip is 1530 wide and keeps 8 pixels free at each end; 76 emblems then get 1514 / 76,
    // about 19.9 pixels each.
    const qreal step = qreal(glassStrip.width() - 16) / all.size();
    for (int i = 0; i < all.size(); ++i) {
        // Centres 16 pixels within the step. Multiplying the fractional step by i before
        // truncating keeps rounding errors from adding up along the row.
        const int x = glassStrip.x() + 8 + int(i * step + (step - 16) / 2);
        p.drawImage(QRect(x, glassStrip.y() + 7, 16, 16), PelkEmblemRenderer::image(all[i], 16, 1, false).image);
        p.drawImage(QRect(x, flatStrip.y() + 7, 16, 16), PelkEmblemRenderer::renderBitmap(all[i], 16, flat));
    }
    // Painting has to be finished before the image is saved.
    p.end();

    const QString dir = QStringLiteral(PELK_SCREENSHOT_DIR);
    // mkpath() also succeeds when the directory already exists, so repeated runs pass here.
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/emblems-overview.png");
    QVERIFY(sheet.save(path));
    // A file that cannot be decoded gives a null image of size 0 by 0, so the size comparison
    // catches that as well.
    const QImage written(path);
    QCOMPARE(written.size(), sheet.size());
}

QTEST_MAIN(EmblemOverviewTest)
#include "tst_emblem_overview.moc"
