/*
 * Shows product categories as a grid of cells and hands back the row clicked by writing it through
 * m_choice before the dialog's route is popped. Closing from the header pops the route without
 * touching m_choice. The column count and cell size are worked out once, in the constructor, from
 * the window width. The delegate paints each cell from the model's record, with the category's
 * picture when the loader has it and a drawn symbol otherwise.
 */
#include "app/presentation/screens/catalogue/all_categories_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/navigation/navigator.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kBrand(0xDC, 0x5D, 0x2A);
constexpr int kSpacing = 12;
constexpr int kCellHeight = 96;

// The category symbol: four small squares.
void paintCategorySymbol(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(kBrand, 2));
    p.setBrush(Qt::NoBrush);
    const qreal half = box.width() / 2;
    // i % 2 gives the column and i / 2 the row. For a box 32 wide, half is 16, so each square is
    // 12 wide and the last one starts 18 in from the left and top.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(box.left() + (i % 2) * half + 2, box.top() + (i / 2) * half + 2, half - 4, half - 4), 3, 3);
}

class CategoryCellDelegate final : public QStyledItemDelegate {
public:
    CategoryCellDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view), m_rows(new NetworkImageRows(view)) {}

    // Taken from the view's grid size, so the size set in the dialog's constructor is the only one
    // to change.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_view->gridSize(); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A missing record returns before save(), which keeps save() and restore() paired.
        const ProductCategoryModel* category = RecordListModel<ProductCategoryModel>::recordAt(index);
        if (!category)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Half the spacing comes off each side, so neighbouring frames end up 12 apart.
        const QRectF cell = QRectF(option.rect).adjusted(kSpacing / 2.0, kSpacing / 2.0, -kSpacing / 2.0, -kSpacing / 2.0);
        const QColor text = option.palette.color(QPalette::Text);
        QColor border = text;
        border.setAlpha(45);
        p->setPen(QPen(border, 1));
        // The hover tint is kBrand's colour (220, 93, 42) at an alpha of 24 out of 255.
        p->setBrush(option.state & QStyle::State_MouseOver ? QColor(220, 93, 42, 24) : Qt::transparent);
        p->drawRoundedRect(cell, 12, 12);
        const QRectF picture(cell.center().x() - 18, cell.top() + 10, 36, 36);
        const QString image = category->image.value_or(QString()).trimmed();
        bool drawn = false;
        if (!image.isEmpty()) {
            // The size asked for is in device pixels: at a ratio of 2 the 36 by 36 picture is
            // requested as 72 by 72 and stays sharp.
            const QSize size = (QSizeF(36, 36) * p->device()->devicePixelRatioF()).toSize();
            if (auto pixmap = NetworkImageLoader::instance().picture(image, size)) {
                QPainterPath clip;
                clip.addRoundedRect(picture, 8, 8);
                p->setClipPath(clip);
                p->drawPixmap(picture.toRect(), *pixmap);
                p->setClipping(false);
                drawn = true;
            } else {
                // The picture isn't available yet, so its address, size and row are noted and this
                // pass falls through to the symbol.
                m_rows->note(image, size, index.row());
            }
        }
        if (!drawn)
            paintCategorySymbol(*p, picture.adjusted(2, 2, -2, -2));
        QFont font = option.font;
        font.setPixelSize(12);
        font.setBold(true);
        p->setFont(font);
        p->setPen(text);
        // In a 96-high grid cell the frame is 84 high and the picture ends 46 down, so the name
        // gets a box 28 high, starting 52 down.
        const QRectF nameBox(cell.left() + 6, picture.bottom() + 6, cell.width() - 12, cell.bottom() - picture.bottom() - 10);
        const QFontMetrics metrics(font);
        QString name = category->name;
        // A name that wraps to more than two lines is cut to a little under two line widths: a box
        // 100 wide allows 188 pixels, the slack covering words that break before a line's end.
        if (metrics.boundingRect(nameBox.toRect(), Qt::TextWordWrap, name).height() > metrics.lineSpacing() * 2)
            name = metrics.elidedText(name, Qt::ElideRight, int(nameBox.width() * 2 - 12));
        p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
        p->restore();
    }

private:
    QListView* m_view;
    NetworkImageRows* m_rows;
};

} // namespace

AllCategoriesDialog::AllCategoriesDialog(std::vector<ProductCategoryModel> categories, int windowWidth, Choice choice,
                                         QWidget* parent)
    : QWidget(parent), m_choice(std::move(choice)), m_columns(columnsFor(windowWidth))
{
    setObjectName(QStringLiteral("allCategoriesDialog"));
    // A plain QWidget subclass needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#allCategoriesDialog { background: palette(window); border-radius: 16px; }"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(sheetHeader({}, QStringLiteral("allCategoriesTitle"), Texts::moreCategories(), 18,
                                  QStringLiteral("allCategoriesClose"), [this] {
                                      if (Navigator* navigator = Navigator::of(this))
                                          navigator->popRoute(this);
                                  }));
    m_model = new RecordListModel<ProductCategoryModel>([](const ProductCategoryModel& c) { return c.name; }, this);
    m_model->setRecords(std::move(categories));
    m_grid = new QListView;
    m_grid->setObjectName(QStringLiteral("allCategoriesGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    // Holds because sizeHint() returns the same size for every index; cells of differing heights
    // would break it.
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    // The cells share the dialog's inner width (less a scroll bar's room).
    const int room = widthFor(windowWidth) - 32 - 14;
    // The 32 taken off is the two side margins of 16. A window of 1000 gives a dialog of 900, room
    // for 854 and six columns, so cells are 142 wide.
    m_grid->setGridSize(QSize(std::max(60, room / m_columns), kCellHeight));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CategoryCellDelegate(m_grid));
    // Division rounded up: 13 categories in 6 columns make (13 + 5) / 6 = 3 rows. The minimum
    // height is then 3 * 96 + 4 = 292, and it stops growing at four rows.
    const int rows = (int(m_model->rowCount()) + m_columns - 1) / m_columns;
    m_grid->setMinimumHeight(std::min(rows, 4) * kCellHeight + 4);
    // The row is stored before the pop, so the choice is already in place when the route ends.
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        *m_choice = index.row();
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    column->addWidget(m_grid, 1);
}

int AllCategoriesDialog::widthFor(int windowWidth)
{
    // A window of 1000 gives 900, one of 800 gives 720; a window of exactly 900 still takes the
    // 0.9 branch and gives 810.
    return windowWidth > 900 ? 900 : int(windowWidth * 0.9);
}

int AllCategoriesDialog::columnsFor(int windowWidth)
{
    // Whole division, then clamped: 600 gives 4, 300 gives 2 raised to 3, and from 900 on it is 6.
    // The lower bound also keeps the divisions by m_columns away from zero.
    return std::clamp(windowWidth / 150, 3, 6);
}


// Only the placement is redone here; the cell size and column count stay as the constructor set
// them.
void AllCategoriesDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cells are placed once the grid has its size.
    m_grid->doItemsLayout();
}
