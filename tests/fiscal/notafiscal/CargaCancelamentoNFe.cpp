// Interruption driver of the NF-e cancellation's local effects; built with the tests, never
// installed. Runs as user <usuario> of company 1:
//
//     zavo_cancelamento_nfe <database> <usuario> <venda> <cStat> <nProt>
//         Writes the cancellation the authority registered with that code and protocol: the
//         row, the receivables, the stock and the sales order, in one transaction.
//
// Prints "CANCELADA" when it wrote the cancellation, "JA CANCELADA" when the row was already
// cancelled, or "ERRO <message>". <database> and --parar-em <step> as DriverCarga.h says; the
// steps are "nfe.cancelamento.venda", ".parcelas", ".estoque" and ".pedido" (each written, the
// whole not committed). Exit code 0 when the work ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QStringList>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "tests/support/DriverCarga.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 5) {
        std::fputs("uso: zavo_cancelamento_nfe <banco> <usuario> <venda> <cStat> <nProt>\n", stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args] {
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        usuario.IniciarSessao(args.at(1).toInt(), QStringLiteral("OPERADOR %1").arg(args.at(1)), QString());
        try {
            const bool escreveu = TEventosNotaFiscal::AplicarCancelamento(
                args.at(2).toInt(), {args.at(3).toInt(), args.at(4), QStringLiteral("Cancelamento de NF-e homologado")},
                {1, empresa.DadosEmpresa().PLA_CONTAS_VENDACANCELADA, usuario.NomeUsuario()});
            DriverCarga::linha(escreveu ? QStringLiteral("CANCELADA") : QStringLiteral("JA CANCELADA"));
        } catch (const std::exception& e) {
            DriverCarga::linha(QStringLiteral("ERRO ") + TClassificacaoErro::Mensagem(e));
        }
        return 0;
    });
}
