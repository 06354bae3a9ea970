/*
 * Shared widget-test helpers: one QApplication per binary, PNG captures of windows, and a poller
 * that acts on the next modal widget. CuandoAparezcaModal must be armed before the call that opens
 * and blocks on the modal, because its timer then fires inside that modal's event loop.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace ixo::test {

void AsegurarAplicacion() {
    // Later calls return at once, so every test can call this first.
    if (QApplication::instance()) return;
    // Widget tests never need a display: offscreen unless the runner chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char nombre[] = "ixo-ui-test";
    static char* argv[] = {nombre, nullptr};
    // The application is never deleted and lasts until the process ends.
    static auto* app = new QApplication(argc, argv);
    app->setStyle(QStringLiteral("Fusion"));
}

QString GuardarCaptura(QWidget* w, const QString& nombre) {
    QDir().mkpath(QStringLiteral(IXO_SCREENSHOT_DIR));
    QString ruta = QStringLiteral(IXO_SCREENSHOT_DIR) + QLatin1Char('/') + nombre + QStringLiteral(".png");
    // The result of save is not checked, and the path is returned either way.
    w->grab().save(ruta);
    return ruta;
}

void CuandoAparezcaModal(std::function<void(QWidget*)> accion) {
    // The counter is shared with the lambda. At 10 ms per tick, 500 ticks give about five seconds
    // before the poller stops without calling accion.
    auto intentos = std::make_shared<int>(0);
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, intentos, accion] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            // The timer is stopped before accion runs, so accion runs only once even if it blocks
            // in another event loop.
            t->stop();
            t->deleteLater();
            accion(m);
        } else if (++*intentos > 500) {
            t->stop();
            t->deleteLater();
        }
    });
    t->start();
}

}  // namespace ixo::test
