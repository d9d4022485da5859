// Purchase-invoice import driver of the fiscal tests; built with the tests, never installed.
// Imports one XML file into company 1 as user 7 "ANA" (the fiscal test shop's) on a database (a
// server's, so that the test checks it through an attachment of its own) and stops at a named
// step of the import when asked, where the test kills it with SIGKILL or lets it go on.
//
//     zavo_importacao_entrada <database> <file.xml> [--parar-em <step>]
//     zavo_importacao_entrada <database> --baixar <purchase code> [--parar-em <step>]
//     zavo_importacao_entrada <database> --excluir <purchase code> [--parar-em <step>]
//     zavo_importacao_entrada <database> --estornar <purchase code> [--parar-em <step>]
//     zavo_importacao_entrada <database> --desvincular <item id> [--parar-em <step>]
//     zavo_importacao_entrada <database> --fracao <item id> <fraction> [--parar-em <step>]
//
// Prints "IMPORTADO <purchase code>" once committed, or "RECUSADO <message>". Steps:
// "entrada.travar" (before the company's import lock), "entrada.fornecedor" (the new supplier
// written), "entrada.compra", "entrada.item" (each item), "entrada.parcela" (each instalment),
// "entrada.frete". With --baixar it posts the purchase to stock ("Confirmar Comprar") and prints
// "BAIXADA" or "RECUSADA <texts>"; steps "entrada.baixa.travar" (before the purchase row is
// locked), "entrada.baixa.item" (each item's movement written), "entrada.baixa.marcar" (the
// purchase flagged, before the commit). With --excluir it deletes the purchase of company 1 and
// prints "EXCLUIDA" or "RECUSADA <texts>"; steps "entrada.excluir.travada" (the purchase locked,
// before its payables are) and "entrada.excluir.parcelas" (its payables deleted, before the
// purchase).
// With --estornar it reverses the posted purchase and prints "ESTORNADA" or "RECUSADA <texts>"
// (the posting's steps). With --desvincular it unlinks one item ("Desvincular") and prints
// "DESVINCULADO" or "RECUSADA <message>"; step "entrada.vinculo.travada" (the purchase locked,
// before the item is written). With --fracao it writes an item's fraction as the grid does and
// prints "GRAVADA" or "RECUSADA <text>". <database> and --parar-em as DriverCarga.h says. Exit code 0 when the work
// ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/entrada/TItensEntradaNFe.h"
#include "tests/support/DriverCarga.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("uso: zavo_importacao_entrada <banco> <arquivo.xml> [--parar-em <passo>]\n", stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args] {
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        TSessaoUsuario usuario;
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ANA"));
        if (args.at(1) == u"--desvincular") {
            try {
                TItensEntradaNFe(dmConexao->DBConexao).Desvincular(args.value(2).toInt());
                DriverCarga::linha(QStringLiteral("DESVINCULADO"));
            } catch (const std::exception& e) {
                DriverCarga::linha(QStringLiteral("RECUSADA ") + TClassificacaoErro::Mensagem(e));
            }
            return 0;
        }
        if (args.at(1) == u"--fracao") {
            // The item's fraction typed in the grid ("Frac. Qtde") as the window writes it.
            TItensEntradaNFe itens(dmConexao->DBConexao);
            const int item = args.value(2).toInt();
            RegrasEntradaNFe::TPrecoItem precos = itens.LerPrecos(item);
            precos.QTDE_FRACIONADO = Currency::fromText(args.value(3));
            const QString erro = itens.GravarPrecos(item, precos, QStringLiteral("QTDE_FRACIONADO"));
            DriverCarga::linha(erro.isEmpty() ? QStringLiteral("GRAVADA") : QStringLiteral("RECUSADA ") + erro);
            return 0;
        }
        if (args.at(1) == u"--baixar" || args.at(1) == u"--excluir" || args.at(1) == u"--estornar") {
            TBaixaEntradaNFe baixa(dmConexao->DBConexao, 7, QStringLiteral("ANA"));
            const int compra = args.value(2).toInt();
            const QString acao = args.at(1);
            const TResultadoBaixa r = acao == u"--baixar"    ? baixa.Confirmar(compra)
                                      : acao == u"--estornar" ? baixa.Estornar(compra)
                                                              : baixa.Excluir(compra, 1);
            QStringList textos;
            for (const TAvisoEntrada& a : r.Avisos)
                textos << a.Texto;
            DriverCarga::linha(r.Ok ? QString::fromLatin1(acao == u"--baixar"    ? "BAIXADA"
                                                          : acao == u"--estornar" ? "ESTORNADA"
                                                                                  : "EXCLUIDA")
                                    : QStringLiteral("RECUSADA ") + textos.join(u" / "));
            return 0;
        }
        TImportacaoNFeEntrada importacao(dmConexao->DBConexao);
        const TResultadoImportacao r = importacao.Importar(args.at(1));
        DriverCarga::linha(r.Importou ? QStringLiteral("IMPORTADO %1").arg(r.CODIGO)
                                      : QStringLiteral("RECUSADO ") + r.Mensagem);
        return 0;
    });
}
