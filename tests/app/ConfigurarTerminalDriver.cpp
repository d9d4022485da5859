// Another computer of the shop changing a terminal's settings, as its owner does it in
// "Configurações da Empresa": this computer registers itself as a terminal of company 1 (as every
// start does), the settings window's logic opens, selects the named terminal, sets its columns and
// saves ("Gravar e Sair"). It runs in its own process on its own attachment, so nothing of the
// test's program session sees the save but the database.
//
//     zavo_configurar_terminal <database> <this computer> <terminal> <COLUMN=value>...
//
// Prints "GRAVADO" after the save; exits 1 (the reason on the error output) when it was refused.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "admin/configuracao/TFrmConfigEmpresaLogica.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "platform/db/EditBuffer.h"
#include "tests/support/DriverCarga.h"

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        std::fputs("uso: zavo_configurar_terminal <banco> <computador> <terminal> <COLUNA=valor>...\n", stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&] {
        const QString computador = args.at(1);
        TSessaoUsuario usuario;
        usuario.IniciarSessao(1, QStringLiteral("Jorge Lima"), QStringLiteral("jorge"));
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        // Another computer: its own name and its own identity, as a second machine of the shop has.
        dmConexao->DefinirProvedorNomeComputador([computador] { return computador; });
        dmConexao->DefinirProvedorIdentidadeComputador([computador] { return QStringLiteral("maquina-") + computador; });
        dmConexao->InicializarTerminal();

        TFrmConfigEmpresaLogica janela(dmConexao->DBConexao);
        janela.Abrir(1);
        EditBuffer& lista = janela.QryTerminal();
        int linha = -1;
        for (int i = 0; i < lista.rowCount() && linha < 0; ++i) {
            lista.setCurrentRow(i);
            if (lista.field(QStringLiteral("NOME")).asString() == args.at(2))
                linha = i;
        }
        if (linha < 0) {
            std::fputs("terminal não encontrado\n", stderr);
            return 1;
        }
        janela.SelecionarTerminal(linha);
        for (const QString& par : args.mid(3))
            janela.TerminalAtual()->setValue(par.section(u'=', 0, 0), par.section(u'=', 1));
        if (!janela.Gravar())
            return 1;
        DriverCarga::linha(QStringLiteral("GRAVADO"));
        return 0;
    });
}
