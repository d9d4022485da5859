#include <clocale>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "core/TEstadoMensagensLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/paths/DataRoot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt sets the C library's locale from the environment; numbers in XML and SQL need "C".
    std::setlocale(LC_NUMERIC, "C");

    DataRoot::folder(QString());
    // The process-wide state, made before anything else and released in the reverse order: the
    // log and message settings, the user session, the company session, the cipher's default key
    // (read once from config.ini; never written back, logged or shown).
    TEstadoMensagensLog estadoMensagensLog;
    TSessaoUsuario sessaoUsuario;
    TSessaoEmpresa sessaoEmpresa;
    TCriptografia::DefinirChavePadrao(TInfFile(DataRoot::path(QStringLiteral("config.ini"))).LerChaveCriptografia());
    // Before any fiscal document is handled: event codes of NF-e read through the registry.
    RegistrarConversoresEventoNFe();

    QMainWindow janela;
    janela.setObjectName(QStringLiteral("frmPrincipal"));
    janela.setWindowTitle(QStringLiteral("Zavo"));
    auto* rotulo = new QLabel(QStringLiteral("Zavo %1").arg(QStringLiteral(ZAVO_VERSAO)), &janela);
    rotulo->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(rotulo);
    janela.resize(1024, 700);
    janela.show();
    return app.exec();
}
