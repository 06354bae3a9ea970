// The look applied to real widgets: fonts from the settings file, the exclusions, the flat
// style, the skins as style sheets, and the access window loaded with the look installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "carpeta_temporal.h"
#include "data/db_dll.h"
#include "sesion_prueba.h"
#include "ui/access/frm_acceso.h"
#include "ui/app/apariencia_qt.h"
#include "ui/common/estilo.h"
#include "ui_test_support.h"

namespace ixo::ui {
namespace {

// A small window with one control of each kind the look knows about.
struct VentanaDePrueba {
    // Each control is a Qt child of the dialog w, which owns and destroys them, so the raw
    // pointers are valid for the life of the struct. The object name is the window name the look
    // checks, and conPiel false leaves piel null for a window without a skin control.
    explicit VentanaDePrueba(const char* nombre, bool conPiel = true) {
        w.setObjectName(QString::fromLatin1(nombre));
        w.setWindowTitle(QStringLiteral("Consulta de comprobantes"));
        if (conPiel) piel = new SkinFramework(&w);
        auto* g = new QGridLayout(&w);
        titulo = new QLabel(QStringLiteral("Comprobantes electrónicos"), &w);
        // A 14-point title is above the 12-point limit, so the look must leave this font as it is.
        QFont grande(QStringLiteral("DejaVu Sans"), 14);
        grande.setBold(true);
        titulo->setFont(grande);
        simbolo = new QLabel(QStringLiteral("r"), &w);
        // A symbol font, which the look must keep on the label.
        simbolo->setFont(QFont(QStringLiteral("Marlett"), 9));
        etiqueta = new QLabel(QStringLiteral("Punto de venta"), &w);
        // The label starts from its current font and only turns bold, so the check can show that
        // the look changes only the name and size and keeps the boldness.
        QFont negrita = etiqueta->font();
        negrita.setBold(true);
        etiqueta->setFont(negrita);
        caja = new QLineEdit(QStringLiteral("0001"), &w);
        combo = new QComboBox(&w);
        combo->addItems({QStringLiteral("FC - Factura"), QStringLiteral("NC - Nota de crédito")});
        // An editable combo box holds its own inner QLineEdit, which is used to check that the
        // inner editor is not flattened as a separate text box.
        editable = new QComboBox(&w);
        editable->setEditable(true);
        boton = new QPushButton(QStringLiteral("Consultar Comprobante"), &w);
        marco = new QGroupBox(QStringLiteral("Detalle"), &w);
        auto* gm = new QGridLayout(marco);
        marcado = new QCheckBox(QStringLiteral("Incluir anulados"), marco);
        opcion = new QRadioButton(QStringLiteral("Homologación"), marco);
        gm->addWidget(marcado, 0, 0);
        gm->addWidget(opcion, 0, 1);
        lista = new QListWidget(&w);
        lista->addItems({QStringLiteral("0001-00000001-A"), QStringLiteral("0001-00000002-A")});
        arbol = new QTreeWidget(&w);
        arbol->setHeaderLabels({QStringLiteral("Comprobante"), QStringLiteral("Existe")});
        arbol->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("0001-00000001-A"), QStringLiteral("Si")}));
        grilla = new QTableWidget(2, 2, &w);
        pestanas = new QTabWidget(&w);
        // The page has no parent until addTab reparents it into the tab widget. The check box
        // inside it shows that the look reaches controls inside tab pages.
        auto* pagina = new QWidget;
        auto* gp = new QGridLayout(pagina);
        enPestana = new QCheckBox(QStringLiteral("En pestaña"), pagina);
        gp->addWidget(enPestana, 0, 0);
        pestanas->addTab(pagina, QStringLiteral("Verificación"));
        g->addWidget(titulo, 0, 0, 1, 3);
        g->addWidget(etiqueta, 1, 0);
        g->addWidget(caja, 1, 1);
        g->addWidget(simbolo, 1, 2);
        g->addWidget(combo, 2, 0);
        g->addWidget(editable, 2, 1);
        g->addWidget(boton, 2, 2);
        g->addWidget(marco, 3, 0, 1, 3);
        g->addWidget(lista, 4, 0);
        g->addWidget(arbol, 4, 1);
        g->addWidget(grilla, 4, 2);
        g->addWidget(pestanas, 5, 0, 1, 3);
        w.resize(640, 420);
    }
    QDialog w;
    SkinFramework* piel = nullptr;
    QLabel *titulo, *simbolo, *etiqueta;
    QLineEdit* caja;
    QComboBox *combo, *editable;
    QPushButton* boton;
    QGroupBox* marco;
    QCheckBox *marcado, *enPestana;
    QRadioButton* opcion;
    QListWidget* lista;
    QTreeWidget* arbol;
    QTableWidget* grilla;
    QTabWidget* pestanas;
};

class AparienciaQt : public ::testing::Test {
protected:
    // Every test starts from the base style. The settings sections written by Configurar contain
    // the database name EMPRESA set here, so the look finds them for this company.
    AparienciaQt() {
        test::AsegurarAplicacion();
        AplicarEstiloBase(*qApp);
        DB().gDBName = "EMPRESA";
    }
    // Writes the session's settings file with CRLF line ends and three sections: the font name,
    // the font size and the skin number. The values go in as raw text.
    void Configurar(const std::string& fuente, const std::string& tamano, const std::string& estilos) {
        test::EscribirBytes(sesion.CarpetaAplicacion() / "ZI000ro.INI",
                            "[JUAN_EMPRESAFont]\r\nFont=" + fuente + "\r\n[JUAN_EMPRESAFontSize]\r\nFontSize=" + tamano +
                                "\r\n[JUAN_EMPRESAStyles]\r\nStyles=" + estilos + "\r\n");
    }
    test::SesionLimpia sesion;
};

TEST_F(AparienciaQt, FuentesExclusionesYAplanado) {
    // Styles=2 loads the Luna skin, and flattening is turned on.
    Configurar("Tahoma", "10", "2");
    VentanaDePrueba v("FrmConsultaIxo");
    bool aplanar = true;
    AplicarApariencia(&v.w, aplanar);

    // The list covers controls inside the group box and inside a tab page, so the look walks into
    // containers even though the group box itself keeps its font.
    for (QWidget* w : std::initializer_list<QWidget*>{v.etiqueta, v.caja, v.combo, v.boton, v.marcado, v.opcion,
                                                      v.lista, v.arbol, v.grilla, v.pestanas, v.enPestana}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma")) << w->metaObject()->className();
        EXPECT_EQ(w->font().pointSizeF(), 10.0) << w->metaObject()->className();
    }
    EXPECT_TRUE(v.etiqueta->font().bold());  // only name and size change
    // Symbol glyphs, a title above 12 points and frames keep their font.
    EXPECT_EQ(v.simbolo->font().family(), QStringLiteral("Marlett"));
    EXPECT_EQ(v.titulo->font().pointSizeF(), 14.0);
    EXPECT_NE(v.marco->font().family(), QStringLiteral("Tahoma"));

    // Flattening removes the frames of text boxes and combo boxes and makes push buttons flat.
    EXPECT_FALSE(v.caja->hasFrame());
    EXPECT_FALSE(v.combo->hasFrame());
    EXPECT_TRUE(v.boton->isFlat());
    // The editor inside the editable combo box is part of it, not a text box of the window.
    EXPECT_FALSE(v.editable->lineEdit()->property("ixoPlano").toBool());

    ASSERT_TRUE(v.piel->PielCargada().has_value());
    EXPECT_EQ(*v.piel->PielCargada(), Piel::Luna);
    EXPECT_EQ(v.piel->ApplyOptions() & 1, 1);
    // The window's sheet is exactly the text HojaDeEstilo returns for the loaded skin.
    EXPECT_EQ(v.w.styleSheet(), HojaDeEstilo(Piel::Luna));
    v.w.show();
    test::GuardarCaptura(&v.w, QStringLiteral("apariencia_luna"));
}

// No settings file is written here, so the defaults apply: the Segoe UI font and the ITunes skin.
// With aplanar false the frames and button look stay.
TEST_F(AparienciaQt, SinAplanarLosControlesQuedanComoEstan) {
    VentanaDePrueba v("FrmConsultaIxo");
    bool aplanar = false;
    AplicarApariencia(&v.w, aplanar);
    EXPECT_TRUE(v.caja->hasFrame());
    EXPECT_TRUE(v.combo->hasFrame());
    EXPECT_FALSE(v.boton->isFlat());
    EXPECT_EQ(v.caja->font().family(), QStringLiteral("Segoe UI"));  // the default font
    EXPECT_EQ(*v.piel->PielCargada(), Piel::ITunes);                 // the default skin
}

// For a window named frmMDI, Styles=1 still loads the Vista skin, but the fonts and frames are
// left as they were.
TEST_F(AparienciaQt, VentanaMdiSoloRecibeLaPiel) {
    Configurar("Tahoma", "10", "1");
    VentanaDePrueba v("frmMDI");
    const QString antes = v.caja->font().family();
    bool aplanar = true;
    AplicarApariencia(&v.w, aplanar);
    EXPECT_EQ(*v.piel->PielCargada(), Piel::Vista);
    EXPECT_EQ(v.caja->font().family(), antes);
    EXPECT_TRUE(v.caja->hasFrame());
}

TEST_F(AparienciaQt, SinControlDePielNoHayHojaDeVentana) {
    // Styles=3 is written, but the window has no skin control, so no sheet is set on the window.
    Configurar("Tahoma", "10", "3");
    VentanaDePrueba v("frmAcceso", false);
    bool aplanar = true;
    AplicarApariencia(&v.w, aplanar);
    EXPECT_TRUE(v.w.styleSheet().isEmpty());
    EXPECT_EQ(v.caja->font().family(), QStringLiteral("Tahoma"));
    // Flat controls carry their own sheet so they still look like controls.
    EXPECT_FALSE(v.caja->styleSheet().isEmpty());
    EXPECT_FALSE(v.boton->styleSheet().isEmpty());
}

// Each pair gives the skin number written to the settings and the name of its picture; "0" gives
// office2007. Each pass rewrites the file and builds a new window, so every skin is read from
// scratch.
TEST_F(AparienciaQt, CapturasDeLasCincoPieles) {
    const std::pair<const char*, const char*> pieles[] = {
        {"1", "vista"}, {"2", "luna"}, {"3", "royale"}, {"4", "itunes"}, {"0", "office2007"}};
    for (const auto& [numero, nombre] : pieles) {
        Configurar("DejaVu Sans", "9", numero);
        VentanaDePrueba v("FrmConsultaIxo");
        bool aplanar = true;
        AplicarApariencia(&v.w, aplanar);
        v.w.show();
        // Pending layout and paint events run first, so the grab shows a laid-out window.
        QApplication::processEvents();
        const QImage img = v.w.grab().toImage();
        EXPECT_FALSE(img.isNull());
        test::GuardarCaptura(&v.w, QStringLiteral("piel_%1").arg(QString::fromLatin1(nombre)));
    }
}

TEST_F(AparienciaQt, VentanaDeAccesoConLaAparienciaInstalada) {
    Configurar("DejaVu Sans", "9", "4");
    // InstalarApariencia makes frmAcceso apply the look when it is built.
    // EstablecerApariencia(nullptr) at the end clears that global hook for later tests.
    InstalarApariencia();
    frmAcceso f;
    auto* usuario = f.findChild<QLineEdit*>(QStringLiteral("TxtUserId"));
    auto* conectar = f.findChild<QPushButton*>(QStringLiteral("bcAceptar"));
    ASSERT_NE(usuario, nullptr);
    ASSERT_NE(conectar, nullptr);
    EXPECT_EQ(usuario->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(usuario->hasFrame());
    EXPECT_TRUE(conectar->isFlat());
    // The window's own look of its main button stays.
    EXPECT_TRUE(conectar->styleSheet().contains(QStringLiteral("#bcAceptar")));
    EXPECT_TRUE(f.styleSheet().isEmpty());
    f.show();
    QApplication::processEvents();
    test::GuardarCaptura(&f, QStringLiteral("acceso_con_apariencia"));
    frmAcceso::EstablecerApariencia(nullptr);
}

}  // namespace
}  // namespace ixo::ui
