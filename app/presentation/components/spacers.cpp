/*
 * Makes bare widgets without a parent, which the caller must place in a layout or own; each spacer
 * fixes one dimension and lets the other grow.
 */
#include "app/presentation/components/spacers.h"

#include <QWidget>

QWidget* vSpacer(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return box;
}

QWidget* hSpacer(int width)
{
    auto* box = new QWidget;
    box->setFixedWidth(width);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    return box;
}

QWidget* namedWidget(const QString& objectName)
{
    auto* box = new QWidget;
    box->setObjectName(objectName);
    return box;
}
