// Issuing again a sale whose row already names a document of its number, and the duplicate
// answers: the authority is asked before anything is sent, a new number is taken only for a key
// it does not hold, and the number left behind is recorded. Each row ends with a second issue on
// a healthy authority ten minutes later (an on-line document that old is refused by the real
// authority, so it must never be resent as it stands) and checks the ledger (at most one
// authorised document per number and per sale), the sale row and the numbers left behind.

#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/money/Checkpoint.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/RecordingPresenter.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

// A crash at that step of the issue: the step raises once, the service's memory is thrown away.
void quedaEm(const char* passo)
{
    Checkpoint::setHandler([alvo = QString::fromLatin1(passo)](const QString& p) {
        if (p != alvo)
            return;
        Checkpoint::setHandler({});
        throw std::runtime_error("queda simulada");
    });
}

struct Caso
{
    const char* nome;
    // Before the first issue (the sale's number given).
    std::function<void(ServicoNFCe&, int)> antes;
    // Between the two issues (the sale's id given).
    std::function<void(ServicoNFCe&, int)> entre;
    bool primeiraResultado;
    int numerosTomados;       // by the first issue
    bool avisoDeDiferenca;    // the second issue adopts a document that differs from the sale
    bool totalNovo;           // the authorised document holds the sale's total after the change
};

} // namespace

TEST_F(ServicoNFCe, NFCeBalcaoRealReemissao)
{
    preparar();
    RecordingPresenter apresentador;
    const auto alterarVenda = [this](ServicoNFCe&, int v) {
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = 3, VLR_TOTAL = 31.5 WHERE CODIGO = :V"), {{"V", v}});
        executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = 31.5 WHERE CODIGO = :V"), {{"V", v}});
    };
    const QList<Caso> casos = {
        {"queda antes do envio", [](ServicoNFCe&, int) { quedaEm("nfce.escrita.gravada"); }, {}, false, 0, false, false},
        {"queda depois de a SEFAZ guardar", [](ServicoNFCe&, int) { quedaEm("nfce.envio.respondido"); }, {}, false, 0,
         false, false},
        {"rejeição e a venda alterada",
         [](ServicoNFCe& t, int) {
             t.autoridade->roteirizarProximos(778, 1, QStringLiteral("Rejeição: Informado NCM inexistente"));
         },
         alterarVenda, false, 0, false, true},
        {"restaurada e alterada depois de guardada", [](ServicoNFCe&, int) { quedaEm("nfce.envio.respondido"); },
         alterarVenda, false, 0, true, false},
        {"204 e a consulta falha",
         [](ServicoNFCe& t, int) {
             t.autoridade->roteirizarProximos(204, 1, QStringLiteral("Rejeição: Duplicidade de NF-e"));
             // The situation query that follows the answer gets HTTP 500.
             auto feito = std::make_shared<bool>(false);
             t.autoridade->aoAutorizar([&t, feito](bool processado) {
                 if (processado && !*feito) {
                     *feito = true;
                     t.autoridade->queda(Q::Http500, 1);
                 }
             });
         },
         {}, false, 0, false, false},
        {"204 e a consulta responde 217",
         [](ServicoNFCe& t, int) {
             t.autoridade->roteirizarProximos(204, 1, QStringLiteral("Rejeição: Duplicidade de NF-e"));
         },
         {}, true, 1, false, false},
    };

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = venda();
        const int numero = tela->mNumeroNFCe;
        const int antes = sequencia();
        const int documentosAntes = static_cast<int>(autoridade->documentos().size());
        if (caso.antes)
            caso.antes(*this, numero);
        {
            auto s = servico();
            bool resultado = false;
            try {
                resultado = s->NFCeEnviar(info(v));
            } catch (const std::exception&) {
                resultado = false;
            }
            EXPECT_EQ(resultado, caso.primeiraResultado);
        }
        Checkpoint::setHandler({});
        autoridade->aoAutorizar({});
        autoridade->restabelecer();
        EXPECT_EQ(sequencia() - antes, caso.numerosTomados);
        const int numeroDaVenda = numero + caso.numerosTomados;
        if (!caso.primeiraResultado) {
            // Pending: the row keeps its number (and the key of its document when one was
            // written), and nothing was left behind.
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
            EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL").toInt(), numero);
        }
        if (caso.primeiraResultado) {
            // Issued at once: nothing to issue again.
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
        } else {
            if (caso.entre)
                caso.entre(*this, v);
            // Ten minutes later, on a healthy authority.
            relogio.advanceSecs(600);
            apresentador.clear();
            tela->Abrir(v);
            tela->mNumeroNFCe = coluna(v, "NUMERO_NOTAFISCAL").toInt();
            auto s = servico();
            EXPECT_TRUE(s->NFCeEnviar(info(v))) << erros.join(u'|').toStdString();
        }

        EXPECT_EQ(sequencia() - antes, caso.numerosTomados) << "the second issue took a number";

        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
        EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL").toInt(), numeroDaVenda);
        const auto doc = autoridade->documento(chave);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->numero, numeroDaVenda);
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
        // One authorised document for this sale, none for another number of it.
        EXPECT_EQ(static_cast<int>(autoridade->documentos().size()) - documentosAntes, 1);
        for (int n = numero; n <= numeroDaVenda; ++n) {
            const auto porNumero = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, n);
            EXPECT_EQ(porNumero.has_value(), n == numeroDaVenda) << n;
        }
        EXPECT_EQ(doc->xml.contains(QStringLiteral("<vNF>31.50</vNF>")), caso.totalNovo);
        // The numbers left behind: the first one when a new number was taken.
        EXPECT_EQ(valor(QStringLiteral("SELECT LIST(NUMERO) FROM NFCE_NUMEROS_ABANDONADOS WHERE ID_VENDA = :V"), {{"V", v}}),
                  caso.numerosTomados ? QString::number(numero) : QString());
        bool avisou = false;
        for (const RecordingPresenter::Call& c : apresentador.messages())
            avisou = avisou || c.text.contains(QStringLiteral("já estava autorizada"));
        EXPECT_EQ(avisou, caso.avisoDeDiferenca);
    }
}
