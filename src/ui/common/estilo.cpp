/*
 * Gives the whole application its base look in one call: the Fusion style chosen by name, its
 * standard palette with six roles recoloured, and a 9-point font set application-wide.
 */
#include "ui/common/estilo.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace ixo::ui {

void AplicarEstiloBase(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Starting from Fusion's standard palette keeps every role not overridden below at Fusion's
    // own value.
    QPalette p = app.style()->standardPalette();
    p.setColor(QPalette::Window, QColor(0xF3, 0xF4, 0xF6));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF9, 0xFC));
    p.setColor(QPalette::Highlight, QColor(0x1F, 0x5F, 0xAF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Button, QColor(0xE9, 0xEC, 0xF0));
    app.setPalette(p);
    // Segoe UI where it exists (Windows), else the platform's sans serif.
    QFont f = QFontDatabase::families().contains(QStringLiteral("Segoe UI")) ? QFont(QStringLiteral("Segoe UI"), 9)
                                                                              : QFont(QStringLiteral("DejaVu Sans"), 9);
    app.setFont(f);
}

}  // namespace ixo::ui
