// The cost of importing a supplier's invoice on an embedded database: a 50-item authorised nfeProc
// read, its signature verified, its supplier and products matched and its rows written in one
// transaction, against verifying that document's signature alone, in the same run. Figures
// from a run by hand on a Release build (ctest runs it once at a tiny size):
//
//     build/tests/fiscal/zavo_importacao_entrada_benchmark [invoices]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QCoreApplication>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "platform/crypto/TAssinaturaXml.h"
#include "platform/db/Query.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

// Runs one unparameterised statement on the given connection; it only seeds the rows the imports
// need, before any timing starts.
void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument sets the number of invoices, never below 2: "1", "0" or a non-number
    // (atoi gives 0) all give 2. With no argument it is 20.
    const int notas = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    try {
        // The invoices, signed before anything is timed: 50 items, half of them catalogue products.
        QList<QByteArray> documentos;
        for (int n = 1; n <= notas; ++n) {
            // Each invoice starts from the complete test purchase, takes its loop index as its
            // number and has its items replaced by the 50 below.
            TCompraNFeTeste compra = CompraCompletaTeste();
            compra.nNF = n;
            compra.Itens.clear();
            for (int i = 1; i <= 50; ++i) {
                TItemCompraTeste item;
                // Codes run FOR-001 to FOR-050, zero-padded to three digits so they equal the
                // CODIGO_FABRICANTE written for the seeded products.
                item.cProd = QStringLiteral("FOR-%1").arg(i, 3, 10, QChar(u'0'));
                item.xProd = QStringLiteral("PRODUTO DO FORNECEDOR %1").arg(i);
                // Odd items get 5102 and even ones 6403; every fifth item has a lot.
                item.CFOP = i % 2 ? QStringLiteral("5102") : QStringLiteral("6403");
                item.Lote = i % 5 == 0;
                compra.Itens.append(item);
            }
            documentos.append(CompraNFeTeste(compra));
        }

        TempDataRoot raiz;
        TestDmConexao banco;
        Connection& c = banco.dm().DBConexao;
        // Company 1 carries TestPki::CNPJ and the IE the invoices are built for.
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, INSC_ESTADUAL) VALUES "
                                   "(1, 'LOJA MODELO LTDA', '%1', '111222333444')")
                        .arg(QString::fromLatin1(TestPki::CNPJ)));
        executar(c, QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES "
                                   "(1, 'DISTRIBUIDORA', 'J', '12.345.678/0001-95')"));
        executar(c, QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES "
                                   "(1, 'TRANSPORTES', 'J', '11.444.777/0001-61')"));
        // Only odd i, 1 to 49, gives 25 products of supplier 1, so items FOR-001, FOR-003 and so
        // on find a product by the supplier's code, while the even ones find none.
        for (int i = 1; i <= 50; i += 2)
            executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, DESCRICAO, REFERENCIA, FORNECEDOR, "
                                       "CODIGO_FABRICANTE, PRC_VENDA) VALUES (1, 'PRODUTO %1', 'REF%1', 1, 'FOR-%2', 10)")
                            .arg(i)
                            .arg(i, 3, 10, QChar(u'0')));
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        TSessaoUsuario usuario;
        usuario.IniciarSessao(1, QStringLiteral("ANA"), QStringLiteral("ana"));

        TImportacaoNFeEntrada importacao(c);
        // Only the import loop is timed. The first import that fails prints its message and ends
        // the run with 1.
        const auto t0 = std::chrono::steady_clock::now();
        for (const QByteArray& xml : documentos) {
            const TResultadoImportacao r = importacao.ImportarXml(xml);
            if (!r.Importou) {
                std::fprintf(stderr, "%s\n", r.Mensagem.toUtf8().constData());
                return 1;
            }
        }
        // Rate is documents per elapsed second: 20 invoices in 4 s gives 5.0.
        const double importacoes =
            documentos.size() / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        const auto t1 = std::chrono::steady_clock::now();
        // The same documents are verified again over infNFe alone, with no database work. Any
        // invalid signature ends the run with 1 and prints nothing.
        for (const QByteArray& xml : documentos)
            if (!TAssinaturaXml::verificar(xml, QStringLiteral("infNFe")).valida)
                return 1;
        const double verificacoes =
            documentos.size() / std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();

        // The ratio is the share of an import's time that the signature check alone takes. For
        // example, 5 imports/s against 50 checks/s prints 0.100.
        std::printf("%d invoices of 50 items: %.1f imports/s, %.1f signature checks/s, ratio %.3f\n",
                    static_cast<int>(documentos.size()), importacoes, verificacoes, importacoes / verificacoes);
    } catch (const std::exception& e) {
        // Any exception, including one from the setup, is turned into text by TClassificacaoErro
        // and the run exits with 1.
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
