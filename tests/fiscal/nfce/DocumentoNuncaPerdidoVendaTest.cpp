// A sale that names a document is never deleted blind. Each of the four outcomes is reached by
// the program's own path at the sale screen (the authority authorised and the answer was lost in
// a crash; the authority denied it; the document was written ahead and never sent; the authority
// authorised it and is stopped when the cashier gives up), and each is given up in the three ways
// the screen deletes a sale: F6, leaving the screen, and "Não" to restoring it on the next
// screen. Afterwards the authority's ledger, the sale's row, the stock, the payments,
// NFCE_NUMEROS_ABANDONADOS and the office list's tab agree: an authorised sale is kept with its
// protocol, a denied one is kept denied with its stock back, a document the authority does not
// hold lets the sale go (its number left for voiding), and a sale whose answer did not come waits
// out of the terminal's way until the list asks again. No key the authority authorised or
// denied lacks its sale, and the terminal can sell again.

#include <QDir>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class DocumentoNuncaPerdidoVenda : public BalcaoNFCe
{
};

enum class TCaminho { F6, Sair, NaoRestaurar };

struct Desfecho
{
    const char* nome;
    // Before F5.
    std::function<void(DocumentoNuncaPerdidoVenda&)> antes;
    // After F5, before the cashier gives the sale up.
    std::function<void(DocumentoNuncaPerdidoVenda&)> depois;
    bool oferta;              // the cancellation is offered (answered No)
    int livro;                // the ledger's cStat for the number; 0 none
    bool mantida;             // the row stays
    const char* status;
    const char* transmitido;
    const char* codigo;
    bool estoqueDevolvido;
    bool numeroDeixado;
    int aba;
};

} // namespace

TEST_F(DocumentoNuncaPerdidoVenda, QuatroDesfechosPorF6SaidaENaoRestaurar)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const QList<Desfecho> desfechos = {
        {"100 e a resposta perdida", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, true, 100, true,
         "TRANSMITIDO", "SIM", "100", false, false, 0},
        {"110", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado: Irregularidade "
                                                                                          "fiscal do emitente")); },
         {}, false, 110, true, "DENEGADO", "", "110", true, false, TFiltroVendasNFCe::AbaDenegado},
        {"217", [](auto&) { quedaEm("nfce.escrita.gravada"); }, {}, false, 0, false, "", "", "", true, true, -1},
        {"SEFAZ parada", [](auto&) { quedaEm("nfce.envio.respondido"); },
         [](auto& t) { t.autoridade->queda(Q::ConexaoRecusada); }, false, 100, true, "AGUARDANDO_SEFAZ", "", "G",
         false, false, TFiltroVendasNFCe::AbaGravados},
    };
    const struct
    {
        const char* nome;
        TCaminho caminho;
    } caminhos[] = {{"F6", TCaminho::F6}, {"Esc", TCaminho::Sair}, {"Não a restaurar", TCaminho::NaoRestaurar}};

    for (const Desfecho& d : desfechos) {
        for (const auto& c : caminhos) {
            SCOPED_TRACE(std::string(d.nome) + " / " + c.nome);
            apresentador.clear();
            const Currency estoqueAntes = estoque();
            int v = 0;
            int numero = 0;
            {
                Tela caixa(dm);
                v = vender(caixa, QStringLiteral("2"), [&] {
                    if (d.antes)
                        d.antes(*this);
                });
                ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
                ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
                ASSERT_FALSE(coluna(v, "NFE_ARQUIVO").isEmpty());
                numero = coluna(v, "NUMERO_NOTAFISCAL").toInt();
                ASSERT_GT(numero, 0);
                if (d.depois)
                    d.depois(*this);
                if (c.caminho == TCaminho::F6) {
                    apresentador.answer(true);  // "Deseja cancelar venda atual?"
                    if (d.oferta)
                        apresentador.answer(false);  // "Deseja cancelar a NFC-e agora?"
                    caixa.logica.ConfirmarCancelamento();
                    EXPECT_FALSE(caixa.logica.FVendaIniciada);
                } else if (c.caminho == TCaminho::Sair) {
                    apresentador.answer(true);  // "... SAIR DO PDV?"
                    if (d.oferta)
                        apresentador.answer(false);
                    EXPECT_TRUE(caixa.logica.SairPDV());
                }
            }
            if (c.caminho == TCaminho::NaoRestaurar) {
                // The next screen finds the sale pending: "Não" to restoring it.
                Tela caixa(dm);
                apresentador.answer(false);
                if (d.oferta)
                    apresentador.answer(false);
                caixa.logica.NovaVenda();
                ASSERT_TRUE(caixa.logica.FVendaIniciada) << mensagens(apresentador).toStdString();
                EXPECT_NE(caixa.logica.VendaID(), v);
                EXPECT_TRUE(caixa.logica.CancelarVenda());
            }
            autoridade->restabelecer();

            // The ledger.
            const auto doc = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, numero);
            EXPECT_EQ(doc ? doc->cStat : 0, d.livro);
            conferirLedger();
            // The row.
            EXPECT_EQ(existe(v), d.mantida);
            if (d.mantida) {
                EXPECT_EQ(coluna(v, "STATUS"), QString::fromUtf8(d.status));
                EXPECT_EQ(coluna(v, "NFE_TRANSMITIDO"), QString::fromUtf8(d.transmitido));
                EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::fromUtf8(d.codigo));
                EXPECT_EQ(coluna(v, "OPERACAO"), QStringLiteral("SAIDA"));
                if (doc) {
                    EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), doc->chave);
                }
                if (doc && QLatin1String(d.codigo) == QLatin1String("100")) {
                    EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
                }
                EXPECT_TRUE(QFile::exists(coluna(v, "NFE_ARQUIVO")));
                EXPECT_EQ(coluna(v, "VALORRECEBIDO").toDouble(), 0.0);
            }
            // Stock and money.
            EXPECT_EQ(estoque(), d.estoqueDevolvido ? estoqueAntes : estoqueAntes - Currency(2));
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}}), 0);
            {
                // The next screen's recovery posts nothing for it.
                Tela caixa(dm);
                EXPECT_EQ(caixa.logica.ExisteVendaPendente(), 0) << "the terminal cannot sell";
            }
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}), 0);
            // The numbers left behind.
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS WHERE NUMERO = :N"),
                                   {{"N", numero}}),
                      d.numeroDeixado ? 1 : 0);
            // The office list.
            EXPECT_EQ(aba(v), d.aba);

            // A sale left waiting: the list asks again once the authority answers.
            if (d.mantida && QLatin1String(d.status) == QLatin1String("AGUARDANDO_SEFAZ")) {
                modulo().SetCertificados();
                TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
                const auto venda = TVendaNFCe::Ler(v);
                ASSERT_TRUE(venda.has_value());
                EXPECT_TRUE(lista.Reenviar(*venda)) << mensagens(apresentador).toStdString();
                EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
                EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
                EXPECT_EQ(aba(v), 0);
                EXPECT_EQ(estoque(), estoqueAntes - Currency(2));
            }
        }
    }
}

// The authorised document's cancellation offered at once: "Sim", the justification typed in the
// lists' dialog, and the event the lists send cancels it at the authority and returns the stock.
TEST_F(DocumentoNuncaPerdidoVenda, AutorizadaCanceladaNaHora)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const Currency estoqueAntes = estoque();
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao);
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmNFCeCancelar"), [](QWidget*) {
        Digitar(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        Pressionar(Qt::Key_F5);
    });
    apresentador.answer(true);  // "Deseja cancelar venda atual?"
    apresentador.answer(true);  // "Deseja cancelar a NFC-e agora?"
    apresentador.answer(true);  // "Tem certeza que deseja CANCELAR?"
    caixa.logica.ConfirmarCancelamento();
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_FALSE(caixa.logica.FVendaIniciada);

    const QString chave = coluna(v, "NFE_CHAVEACESSO");
    const auto doc = autoridade->documento(chave);
    ASSERT_TRUE(doc.has_value()) << mensagens(apresentador).toStdString();
    EXPECT_EQ(doc->cStat, 101);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(v, "OPERACAO"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(v, "CANCELAMENTO_CODIGORETORNO"), QStringLiteral("135"));
    EXPECT_EQ(estoque(), estoqueAntes);
    EXPECT_EQ(aba(v), TFiltroVendasNFCe::AbaCancelados);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS")), 0);
}
