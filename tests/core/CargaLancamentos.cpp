// Interruption driver of the money postings; built with the tests, never installed.
//
//     zavo_carga_lancamentos <database> pix <sale> <account> <amount> [--transacao]
//         A sale's PIX payment for company 1: the effective credit of <amount> to the bank
//         account <account> (the movement and the account's balance). With --transacao, as the
//         payment posting does, the sale's cash-register record and then the bank credit inside
//         one transaction of the connection. Prints "PIX <sale>" once committed.
//
//     zavo_carga_lancamentos <database> restaurar <backup>
//         "Substituir" of the backup window: the backup file restored over the database (an
//         embedded one), as the window's worker does, with the program's connection closed.
//         Prints "RESTAURADO" once the database was replaced.
//
//     zavo_carga_lancamentos <database> vez <sale> <terminal>
//         Another run of the program takes the sale's turn with the authority as terminal
//         <terminal> and reaches step "vez.tomada" holding it (stop there with --parar-em; killed
//         there, its attachment's end gives the turn back). Prints "VEZ <sale>" when let go on.
//
// <database> and --parar-em <step> as DriverCarga.h says (steps "banco.movimento": the bank
// movement written, its balance not yet moved; "banco.saldo": both written, not committed; the
// restore's steps are RestauracaoSegura.h's). Exit code 0 when the work ran, 1 on a failure, 2 on
// bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TVezVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/administracao/RestauracaoSegura.h"
#include "platform/money/Clock.h"
#include "tests/support/DriverCarga.h"

namespace {

void pix(int venda, int conta, Currency valor, bool naTransacao)
{
    const QString historico = QStringLiteral("PIX venda %1").arg(venda);
    if (naTransacao) {
        dmConexao->IniciarTransacao();
        TUtilitarios::SQLInserirControleCaixa(venda, 0, 0, QStringLiteral("CAIXA01"), 1,
                                              TDateTime::fromDate(Clock::today()), Currency(0), valor,
                                              QStringLiteral("PDV"), QStringLiteral("PIX"), QStringLiteral("SIM"), 0,
                                              QStringLiteral("VENDA"), QStringLiteral("CREDITO"), historico, 0, 1, 0);
    }
    TUtilitarios::SQLInserirValorBanco(TDateTime::fromDate(Clock::today()), Currency(0), valor, QStringLiteral("SIM"),
                                       0, QStringLiteral("CREDITO"), historico, QString::number(venda),
                                       QStringLiteral("CAIXA01"), conta, 1);
    if (naTransacao)
        dmConexao->ConfirmarTransacao();
    DriverCarga::linha(QStringLiteral("PIX %1").arg(venda));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args.at(1) == u"restaurar") {
        return DriverCarga::executar(args, [&args] {
            const ConnectionParams banco = dmConexao->DBConexao.params();
            dmConexao->DBConexao.close();
            RestaurarSubstituindo(banco, args.at(2), {});
            dmConexao->DBConexao.open(banco);
            DriverCarga::linha(QStringLiteral("RESTAURADO"));
            return 0;
        });
    }
    if (args.size() >= 4 && args.at(1) == u"vez") {
        return DriverCarga::executar(args, [&args] {
            const int venda = args.at(2).toInt();
            TVezVenda vez(dmConexao->DBConexao, venda, args.at(3), TVezVenda::TAcao::Transmissao);
            Checkpoint::reach(QStringLiteral("vez.tomada"));
            vez.Devolver();
            DriverCarga::linha(QStringLiteral("VEZ %1").arg(venda));
            return 0;
        });
    }
    if (args.size() < 5 || args.at(1) != u"pix") {
        std::fputs("uso: zavo_carga_lancamentos <banco> pix <venda> <conta> <valor> [--transacao]\n"
                   "     zavo_carga_lancamentos <banco> restaurar <backup>\n"
                   "     zavo_carga_lancamentos <banco> vez <venda> <terminal>\n",
                   stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args] {
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        pix(args.at(2).toInt(), args.at(3).toInt(), Currency::fromText(args.at(4)),
            args.contains(QStringLiteral("--transacao")));
        return 0;
    });
}
