// Interruption driver of the NF-e cancellation's local effects; built with the tests, never
// installed. Runs as user <usuario> of company 1:
//
//     zavo_cancelamento_nfe <database> <usuario> <venda> <cStat> <nProt>
//         Records the cancellation the authority registered with that code and protocol (the
//         row, in one transaction of its own), then what follows it: the sales order, the stock
//         and the receivables in one transaction, the money in another.
//
// Prints "CANCELADA" when it recorded the cancellation, "JA CANCELADA" when the row was already
// cancelled, or "ERRO <message>" when the record failed; then "AGUARDANDO <text>" when something
// of it still waits. <database> and --parar-em <step> as DriverCarga.h says; the steps are
// "nfe.cancelamento.venda" (the record written, not committed), "nfe.cancelamento.registrado"
// (committed, nothing after it), "cancelamento.concluir.pedido", ".estoque", ".titulos" (written,
// not committed) and "aguardando.estorno.antes_commit" (the money written, not committed). Exit
// code 0 when the work ran, 1 on a failure, 2 on bad arguments.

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
            TCancelamentoRegistrado::TFinal final;
            const bool escreveu = TEventosNotaFiscal::AplicarCancelamento(
                args.at(2).toInt(), {args.at(3).toInt(), args.at(4), QStringLiteral("Cancelamento de NF-e homologado"), {}},
                {1, empresa.DadosEmpresa().PLA_CONTAS_VENDACANCELADA, usuario.NomeUsuario()}, &final);
            DriverCarga::linha(escreveu ? QStringLiteral("CANCELADA") : QStringLiteral("JA CANCELADA"));
            if (final.Aguardando)
                DriverCarga::linha(QStringLiteral("AGUARDANDO ") + final.Texto);
        } catch (const std::exception& e) {
            DriverCarga::linha(QStringLiteral("ERRO ") + TClassificacaoErro::Mensagem(e));
        }
        return 0;
    });
}
