// Purchase-invoice import driver of the fiscal tests; built with the tests, never installed.
// Imports one XML file into company 1 as user 7 "ANA" (the fiscal test shop's) on a database (a
// server's, so that the test checks it through an attachment of its own) and stops at a named
// step of the import when asked, where the test kills it with SIGKILL or lets it go on.
//
//     zavo_importacao_entrada <database> <file.xml> [--parar-em <step>]
//     zavo_importacao_entrada <database> --baixar <purchase code> [--parar-em <step>]
//     zavo_importacao_entrada <database> --excluir <purchase code> [--parar-em <step>]
//
// Prints "IMPORTADO <purchase code>" once committed, or "RECUSADO <message>". Steps:
// "entrada.travar" (before the company's import lock), "entrada.fornecedor" (the new supplier
// written), "entrada.compra", "entrada.item" (each item), "entrada.parcela" (each instalment),
// "entrada.frete". With --baixar it posts the purchase to stock ("Confirmar Comprar") and prints
// "BAIXADA" or "RECUSADA <texts>"; steps "entrada.baixa.travar" (before the purchase row is
// locked), "entrada.baixa.item" (each item's movement written), "entrada.baixa.marcar" (the
// purchase flagged, before the commit). With --excluir it deletes the purchase of company 1 and
// prints "EXCLUIDA" or "RECUSADA <texts>"; step "entrada.excluir.parcelas" (its payables deleted,
// before the purchase). <database> and --parar-em as DriverCarga.h says. Exit code 0 when the work
// ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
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
        if (args.at(1) == u"--baixar" || args.at(1) == u"--excluir") {
            TBaixaEntradaNFe baixa(dmConexao->DBConexao, 7, QStringLiteral("ANA"));
            const int compra = args.value(2).toInt();
            const bool baixar = args.at(1) == u"--baixar";
            const TResultadoBaixa r = baixar ? baixa.Confirmar(compra) : baixa.Excluir(compra, 1);
            QStringList textos;
            for (const TAvisoEntrada& a : r.Avisos)
                textos << a.Texto;
            DriverCarga::linha(r.Ok ? QString::fromLatin1(baixar ? "BAIXADA" : "EXCLUIDA")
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
