// consultaixo-gui: the desktop program. The main window's load runs the start-up (connection,
// login, session) and then serves the operator until it is closed.
#include <QApplication>

#include "common/dialogos.h"
#include "common/errores.h"
#include "common/proceso.h"
#include "ui/access/ventanas_acceso.h"
#include "ui/app/apariencia_qt.h"
#include "ui/common/dialogos_qt.h"
#include "ui/common/estilo.h"
#include "ui/common/lbf_ctrl_display.h"
#include "ui/query/frm_consulta_ixo_qt.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ixo::proceso::Iniciar(argc, argv);
    ixo::ui::AplicarEstiloBase(app);
    ixo::ui::DialogosQt dialogos;
    ixo::EstablecerDialogos(&dialogos);
    ixo::ui::Lbf_CtrlDisplay::Instalar();
    ixo::ui::access::Instalar();
    ixo::ui::InstalarApariencia();
    try {
        ixo::ui::FrmConsultaIxo ventana;
        ventana.Cargar();
        ventana.show();
        return app.exec();
    } catch (const ixo::ProgramaTerminado& fin) {
        return fin.codigo;
    }
}
