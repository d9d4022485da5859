// Interruption driver of the NF-e payment tab's instalments; built with the tests, never
// installed. Runs as user <usuario> of company 1 (both must exist):
//
//     zavo_fiscal_carga <database> receber <usuario> <venda>
//         The sale's receivables, as the tab's "Gerar" makes them.
//     zavo_fiscal_carga <database> cartao <usuario> <venda> <forma> <bandeira> <nsu> [debito]
//         The sale's card receivables with that card form, brand (IDFIS) and NSU, credit unless
//         "debito", as the tab's "Parcelar" makes them.
//
//     zavo_fiscal_carga <database> cancelarnfce <usuario> <venda>
//         The office's effects of a registered NFC-e cancellation (reply 135, protocol "1", chart
//         line 9); prints "CANCELADA", "JA_CANCELADA" or "INEXISTENTE". Steps
//         "cancelamentonfce.venda", "cancelamentonfce.estoque", "cancelamentonfce.receber".
//
// The first two print "GERADAS <rows> <sum>" (the sale's rows of that kind and their sum afterwards), or
// "RECUSADO <message>". <database> and --parar-em <step> as DriverCarga.h says; the steps are
// "parcelasnfe.receber.linha" and "parcelasnfe.cartao.linha" (a row written, the set not
// committed). Exit code 0 when the work ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "platform/db/Query.h"
#include "tests/support/DriverCarga.h"

namespace {

// The sale's rows in `tabela` and their sum.
QString linhas(const char* tabela, int venda)
{
    Query q(dmConexao->DBConexao, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(VALOR), 0) FROM %1 WHERE IDVENDA = :V")
                                      .arg(QString::fromLatin1(tabela)));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    return QStringLiteral("%1 %2").arg(q.field(0).asInteger()).arg(q.field(1).asCurrency().toXml(2));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString modo = args.value(1);
    const bool valido = modo == u"receber" || modo == u"cancelarnfce" ? args.size() >= 4
                        : modo == u"cartao"                           ? args.size() >= 7
                                                                      : false;
    if (!valido) {
        std::fputs("uso: zavo_fiscal_carga <banco> receber <usuario> <venda>\n"
                   "     zavo_fiscal_carga <banco> cartao <usuario> <venda> <forma> <bandeira> <nsu> [debito]\n"
                   "     zavo_fiscal_carga <banco> cancelarnfce <usuario> <venda>\n",
                   stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args, &modo] {
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        usuario.IniciarSessao(args.at(2).toInt(), QStringLiteral("OPERADOR %1").arg(args.at(2)), QString());
        const int codigo = args.at(3).toInt();
        if (modo == u"cancelarnfce") {
            TDadosCancelamento d;
            d.IDVenda = codigo;
            d.GravarCodigoCancelada = true;
            d.Data = TDateTime::agora();
            d.Motivo = QStringLiteral("Evento registrado e vinculado a NFC-e");
            d.CodigoRetorno = 135;
            d.Protocolo = QStringLiteral("1");
            d.PlanoContas = 9;
            const TResultadoCancelamento r = TCancelamentoVendaNFCe::Aplicar(d);
            DriverCarga::linha(r == TResultadoCancelamento::Cancelada     ? QStringLiteral("CANCELADA")
                               : r == TResultadoCancelamento::JaCancelada ? QStringLiteral("JA_CANCELADA")
                                                                          : QStringLiteral("INEXISTENTE"));
            return 0;
        }
        TParcelasNFe parcelas(dmConexao->DBConexao);
        const TVendaParcelas venda = parcelas.LerVenda(codigo);
        const bool receber = modo == u"receber";
        const TResultadoGeracao r =
            receber ? parcelas.GerarContasReceber(venda)
                    : parcelas.GerarParcelasCartao(venda, {args.at(4).toInt(), args.at(5).toInt(), args.at(6),
                                                           args.value(7) == u"debito"});
        DriverCarga::linha(r.Gerou ? QStringLiteral("GERADAS ") +
                                         linhas(receber ? "FIN_CTARECEBER" : "FIN_CARTAO", codigo)
                                   : QStringLiteral("RECUSADO ") + r.Mensagem);
        return 0;
    });
}
