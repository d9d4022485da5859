// Every state a point-of-sale sale reaches through the counter's NFC-e service against the
// simulated authority (authorised, off-line, denied 110/301/302, rejected, duplicate unresolved,
// failed before any document, cancelled at the counter or at the office, voided number) and the
// non-fiscal sale as the counter writes it: the tab of the office's list that shows each (exactly
// one), which actions the office allows on it, and that no voiding touches a number a sale
// carries (an off-line sale's number is refused, and the sale is sent later and authorised).

#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/RecordingPreviewer.h"

namespace {

using A = TAutoridadeSimulada;
using F = TFiltroVendasNFCe;

class EstadosFiscaisNFCe : public ServicoNFCe
{
protected:
    // The message presenter (the fixture's `tela` is the sale screen).
    RecordingPresenter& mensagens = TestSessoes::tela;

    void SetUp() override
    {
        preparar();
        modulo().SetCertificados();
    }
    // The tabs of the office's list (this month, every customer) that list the sale.
    QList<int> abas(int v)
    {
        QList<int> achadas;
        for (int aba = 0; aba < F::Abas().size(); ++aba) {
            TFiltroNFCe f;
            f.Empresa = 1;
            f.Inicio = QDate(Clock::today().year(), Clock::today().month(), 1);
            f.Fim = Clock::today();
            f.Aba = aba;
            Query q(dm.DBConexao);
            EXPECT_TRUE(F::Preparar(q, f));
            for (q.open(); !q.eof(); q.next())
                if (q.field(QStringLiteral("CODIGO")).asInteger() == v)
                    achadas << aba;
        }
        return achadas;
    }
    // The last message shown, without the operator's name it starts with.
    QString ultima()
    {
        if (mensagens.messages().isEmpty())
            return {};
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        const QString t = mensagens.messages().last().text;
        return t.startsWith(prefixo) ? t.mid(prefixo.size()) : t;
    }
    // "Cancelar" of the office reaches the justification (which the operator then gives up).
    bool cancelamentoPermitido(int v)
    {
        TOperacoesNFCe op(modulo(), TListaNFCe::Escritorio);
        bool perguntou = false;
        op.PedirJustificativa = [&perguntou](const TVendaNFCe&) {
            perguntou = true;
            return std::optional<QString>();
        };
        (void)op.Cancelar(*TVendaNFCe::Ler(v));
        mensagens.clear();
        return perguntou;
    }
    TOperacoesNFCe::TPedidoInutilizacao pedido(int inicial, int final)
    {
        return {Clock::today().toString(QStringLiteral("yy")), QStringLiteral("65"), QString::number(SERIE_NFCE),
                QString::number(inicial), QString::number(final), QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")};
    }
    int inutilizacoes()
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == A::TMudanca::Inutilizada ? 1 : 0;
        return n;
    }
    // The row's columns that tell its state.
    QString estado(int v)
    {
        return valor(QStringLiteral("SELECT TRIM(STATUS) || '/' || TRIM(COALESCE(OPERACAO, '')) || '/' || "
                                    "TRIM(NFE_SITUACAOCODIGO) || '/' || NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}});
    }
};

TEST_F(EstadosFiscaisNFCe, EverySaleSitsInOneTabAndTheOfficeActsAsItsStateAllows)
{
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    caixa.PedirJustificativa = [](const TVendaNFCe&) { return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA")); };
    escritorio.PedirJustificativa = caixa.PedirJustificativa;
    caixa.MostrarSituacao = [](const QString&) {};
    escritorio.MostrarSituacao = caixa.MostrarSituacao;
    const QString senha = pdv->FisNFe1().Configuracoes().Certificados().Senha();

    struct Caso
    {
        const char* nome;
        std::function<void(EstadosFiscaisNFCe&, int numero)> roteiro; // before the counter issues
        bool emitida;         // NFCeEnviar's result
        const char* codigo;   // NFE_SITUACAOCODIGO afterwards
        int aba;
        bool cancelavel;      // the office's "Cancelar" reaches the justification
        // The office's "Transmitir": the tab afterwards (-1: refused, the text its message ends with).
        int abaDepoisDeTransmitir;
        const char* recusa;
    };
    const auto negada = [](int cStat) {
        return [cStat](EstadosFiscaisNFCe& t, int n) { t.autoridade->roteirizarNumero(n, cStat, QStringLiteral("Uso Denegado")); };
    };
    const QList<Caso> casos = {
        // The key does not open: nothing is signed, no document is written.
        {"falhou antes do documento",
         [](EstadosFiscaisNFCe& t, int) { t.pdv->FisNFe1().Configuracoes().Certificados().setSenha(QStringLiteral("errada")); },
         false, "A", F::AbaEmAberto, false, -1, "não pela lista."},
        {"autorizada", nullptr, true, "100", 0, true, -1, "Documento já foi enviado para a SEFAZ."},
        {"off-line", [](EstadosFiscaisNFCe&, int) { TTelaVendaTeste::ApontarInternet(0); }, true, "0", F::AbaOffLine,
         false, 0, ""},
        {"denegada 110", negada(110), false, "110", F::AbaDenegado, false, -1, "não pode ser reenviado."},
        {"denegada 301", negada(301), false, "301", F::AbaDenegado, false, -1, "não pode ser reenviado."},
        {"denegada 302", negada(302), false, "302", F::AbaDenegado, false, -1, "não pode ser reenviado."},
        {"rejeitada 225",
         [](EstadosFiscaisNFCe& t, int) { t.autoridade->roteirizarProximos(225, 1, QStringLiteral("Rejeição: Falha no Schema XML")); },
         false, "G", F::AbaGravados, false, -1, "não pela lista."},
        // Still open at the counter: the counter concludes it again or gives it up, never the list.
        {"duplicidade não resolvida",
         [](EstadosFiscaisNFCe& t, int) {
             t.autoridade->roteirizarProximos(539, 3, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"));
         },
         false, "D", F::AbaDuplicidade, false, -1, "não pela lista."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = venda();
        const int numero = tela->mNumeroNFCe;
        if (c.roteiro)
            c.roteiro(*this, numero);
        auto s = servico();
        EXPECT_EQ(s->NFCeEnviar(info(v)), c.emitida);
        autoridade->restabelecer();
        apontarInternet();
        pdv->FisNFe1().Configuracoes().Certificados().setSenha(senha);
        mensagens.clear();
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::fromLatin1(c.codigo));
        EXPECT_EQ(abas(v), QList<int>{c.aba});
        EXPECT_EQ(cancelamentoPermitido(v), c.cancelavel);

        // The number the sale carries is never voided.
        const int numeroDaVenda = coluna(v, "NUMERO_NOTAFISCAL").toInt();
        const int antes = inutilizacoes();
        EXPECT_FALSE(escritorio.Inutilizar(pedido(numeroDaVenda, numeroDaVenda)));
        EXPECT_TRUE(ultima().contains(QStringLiteral("Venda: %1 ").arg(v))) << ultima().toStdString();
        EXPECT_EQ(inutilizacoes(), antes);
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::fromLatin1(c.codigo));
        mensagens.clear();

        // "Transmitir": a document that can be sent is sent and authorised.
        const std::optional<TVendaNFCe> linha = TVendaNFCe::Ler(v);
        if (c.abaDepoisDeTransmitir < 0) {
            try {
                EXPECT_FALSE(escritorio.Reenviar(*linha));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_TRUE(ultima().endsWith(QString::fromUtf8(c.recusa))) << ultima().toStdString();
            EXPECT_EQ(abas(v), QList<int>{c.aba});
        } else {
            EXPECT_TRUE(escritorio.Reenviar(*linha));
            EXPECT_EQ(abas(v), QList<int>{c.abaDepoisDeTransmitir});
            const auto doc = autoridade->documento(coluna(v, "NFE_CHAVEACESSO"));
            ASSERT_TRUE(doc.has_value());
            EXPECT_EQ(QString::number(doc->cStat), coluna(v, "NFE_SITUACAOCODIGO"));
        }
        mensagens.clear();
    }

    // Cancelled at the counter and at the office: the same code '3', both under "Cancelados".
    for (TOperacoesNFCe* op : {&caixa, &escritorio}) {
        const int v = venda();
        auto s = servico();
        ASSERT_TRUE(s->NFCeEnviar(info(v)));
        executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'SAIDA' WHERE CODIGO = :V"), {{"V", v}});
        ASSERT_TRUE(op->Cancelar(*TVendaNFCe::Ler(v))) << ultima().toStdString();
        EXPECT_EQ(coluna(v, "OPERACAO"), QStringLiteral("CANCELADO"));
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("3"));
        EXPECT_EQ(abas(v), QList<int>{F::AbaCancelados});
        EXPECT_FALSE(cancelamentoPermitido(v));
        mensagens.clear();
    }

    // A non-fiscal sale as the counter of a non-fiscal terminal concludes it, then cancelled.
    const int naoFiscal = inserir(QStringLiteral("VENDAS"),
                                  {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("TIPO_NF"), QStringLiteral("PDV")},
                                   {QStringLiteral("MODELO"), QStringLiteral("PDV")}, {QStringLiteral("SERIE"), QStringLiteral("PDV")},
                                   {QStringLiteral("STATUS"), QStringLiteral("FATURADO")},
                                   {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")},
                                   {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("A")},
                                   {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")},
                                   {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(Clock::today()))},
                                   {QStringLiteral("TOTAL_NF"), moeda("30")}},
                                  QStringLiteral("CODIGO"))
                              .toInt();
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = CODIGO WHERE CODIGO = :V"), {{"V", naoFiscal}});
    EXPECT_EQ(abas(naoFiscal), QList<int>{F::AbaSemDocumento});
    mensagens.answer(true);
    EXPECT_TRUE(escritorio.Cancelar(*TVendaNFCe::Ler(naoFiscal)));
    EXPECT_EQ(abas(naoFiscal), QList<int>{F::AbaCancelados});
    mensagens.clear();

    // A number no sale carries (the counter took it and gave up on it) is voided and listed.
    const int deixado = TUtilitarios::GetNumeroNFCe(1);
    ASSERT_TRUE(escritorio.Inutilizar(pedido(deixado, deixado))) << ultima().toStdString();
    const int inutilizado = valorInteiro(QStringLiteral("SELECT CODIGO FROM VENDAS WHERE NUMERO_NOTAFISCAL = :N AND MODELO = '65'"),
                                         {{"N", deixado}});
    EXPECT_EQ(coluna(inutilizado, "NFE_SITUACAOCODIGO"), QStringLiteral("I"));
    EXPECT_EQ(abas(inutilizado), QList<int>{F::AbaInutilizados});
}

// A denied NFC-e reprinted from the office's list and from the counter's, from any tab: no
// printout, only the reason; an authorised one beside it still prints with its own protocol.
TEST_F(EstadosFiscaisNFCe, DocumentoSomaDenegadaNuncaImpressaComoValida)
{
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    const int autorizada = venda();
    ASSERT_TRUE(servico()->NFCeEnviar(info(autorizada)));
    const int negada = venda();
    autoridade->roteirizarNumero(tela->mNumeroNFCe, 302, QStringLiteral("Uso Denegado"));
    EXPECT_FALSE(servico()->NFCeEnviar(info(negada)));
    autoridade->restabelecer();
    ASSERT_EQ(coluna(negada, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    mensagens.clear();

    RecordingPreviewer previa;
    modulo().FisNFeDANFCeFortes1().MostrarPreview = true;
    for (TOperacoesNFCe* lista : {&escritorio, &caixa})
        for (bool abaCancelados : {false, true}) {
            lista->ReimprimirNFCe(*TVendaNFCe::Ler(negada), abaCancelados);
            EXPECT_TRUE(ultima().contains(QStringLiteral("denegada"))) << ultima().toStdString();
        }
    EXPECT_TRUE(previa.shown().isEmpty());
    escritorio.ReimprimirNFCe(*TVendaNFCe::Ler(autorizada), false);
    ASSERT_EQ(previa.shown().size(), 1);
    EXPECT_TRUE(previa.shown()[0].text().contains(coluna(autorizada, "NFE_PROTOCOLOUSO")));
}

// A reprint names its own document. From the office's list and from the counter's, in turns
// that leave the engine holding the answer of the document printed before: an off-line NFC-e
// prints the contingency notice and no protocol, never the other document's; once sent from the
// office and authorised, it prints its own protocol; another still off-line keeps the notice.
TEST_F(EstadosFiscaisNFCe, DocumentoSomaReimpressaoComOProprioProtocolo)
{
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    const int autorizada = venda();
    ASSERT_TRUE(servico()->NFCeEnviar(info(autorizada)));
    TTelaVendaTeste::ApontarInternet(0);
    const int offline = venda();
    ASSERT_TRUE(servico()->NFCeEnviar(info(offline)));
    const int outra = venda();
    ASSERT_TRUE(servico()->NFCeEnviar(info(outra)));
    apontarInternet();
    ASSERT_EQ(coluna(offline, "NFE_SITUACAOCODIGO"), QStringLiteral("0"));
    ASSERT_EQ(coluna(outra, "NFE_SITUACAOCODIGO"), QStringLiteral("0"));
    mensagens.clear();

    RecordingPreviewer previa;
    modulo().FisNFeDANFCeFortes1().MostrarPreview = true;
    const auto protocolo = [this](int v) { return coluna(v, "NFE_PROTOCOLOUSO").trimmed(); };
    struct Caso
    {
        const char* nome;
        TOperacoesNFCe* lista;
        int venda;
        // The sale whose protocol the printout shows; 0 for the contingency notice.
        int doProtocolo;
    };
    const auto conferir = [&](const QList<Caso>& casos) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            const qsizetype antes = previa.shown().size();
            c.lista->ReimprimirNFCe(*TVendaNFCe::Ler(c.venda), false);
            ASSERT_EQ(previa.shown().size(), antes + 1) << ultima().toStdString();
            const QString texto = previa.shown().last().text();
            if (c.doProtocolo) {
                ASSERT_FALSE(protocolo(c.doProtocolo).isEmpty());
                EXPECT_TRUE(texto.contains(QStringLiteral("Protocolo de autorização: ") + protocolo(c.doProtocolo)))
                    << texto.toStdString();
                EXPECT_FALSE(texto.contains(QStringLiteral("CONTINGÊNCIA"))) << texto.toStdString();
            } else {
                EXPECT_TRUE(texto.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << texto.toStdString();
                EXPECT_FALSE(texto.contains(QStringLiteral("Protocolo de autorização"))) << texto.toStdString();
            }
            for (const int v : {autorizada, offline, outra})
                if (v != c.doProtocolo && !protocolo(v).isEmpty())
                    EXPECT_FALSE(texto.contains(protocolo(v))) << texto.toStdString();
        }
    };

    conferir({
        {"escritório, a autorizada", &escritorio, autorizada, autorizada},
        {"caixa, off-line depois da autorizada", &caixa, offline, 0},
        {"escritório, off-line", &escritorio, offline, 0},
        {"caixa, a autorizada", &caixa, autorizada, autorizada},
        {"caixa, off-line logo depois", &caixa, offline, 0},
    });

    // Sent from the office and authorised: its own protocol from then on.
    ASSERT_TRUE(escritorio.Reenviar(*TVendaNFCe::Ler(offline))) << ultima().toStdString();
    ASSERT_EQ(coluna(offline, "STATUS"), QStringLiteral("TRANSMITIDO"));
    ASSERT_NE(protocolo(offline), protocolo(autorizada));
    conferir({
        {"escritório, a autorizada antes", &escritorio, autorizada, autorizada},
        {"caixa, a enviada depois", &caixa, offline, offline},
        {"escritório, a enviada depois", &escritorio, offline, offline},
        {"caixa, a outra ainda off-line", &caixa, outra, 0},
        {"escritório, a outra ainda off-line", &escritorio, outra, 0},
        {"caixa, a autorizada antes", &caixa, autorizada, autorizada},
    });
}

// Voiding: 102 records the numbers of the range; 256 (a number of the range voided before by
// another request) records nothing, and the numbers that remain are voided next; a range that overlaps an issued
// document is refused before anything is sent, on the NFC-e side.
TEST_F(EstadosFiscaisNFCe, VoidingRecordsWhatTheAuthorityVoided)
{
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    const int v = venda();
    auto s = servico();
    ASSERT_TRUE(s->NFCeEnviar(info(v)));
    const int emitido = coluna(v, "NUMERO_NOTAFISCAL").toInt();
    const int primeiro = emitido + 1;
    // The numbers after it, taken and left behind.
    for (int i = 0; i < 5; ++i)
        (void)TUtilitarios::GetNumeroNFCe(1);
    const auto inutilizados = [this](int de, int ate) {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE MODELO = '65' AND NFE_SITUACAOCODIGO = 'I' "
                                           "AND NUMERO_NOTAFISCAL BETWEEN :A AND :B"),
                            {{"A", de}, {"B", ate}});
    };

    // Overlapping the issued number: refused here, the authority asked nothing.
    mensagens.clear();
    EXPECT_FALSE(escritorio.Inutilizar(pedido(emitido, primeiro + 1)));
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("NUMERAÇÃO EM USO!"))) << ultima().toStdString();
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeInutilizacao")), 0);
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("100"));

    // 102: the two numbers recorded.
    ASSERT_TRUE(escritorio.Inutilizar(pedido(primeiro, primeiro + 1)));
    EXPECT_EQ(ultima(), QStringLiteral("Inutilizado com sucesso!"));
    EXPECT_EQ(inutilizados(primeiro, primeiro + 4), 2);

    // 256 for a range that reaches into them: nothing recorded by it; told what to do.
    mensagens.clear();
    try {
        (void)escritorio.Inutilizar(pedido(primeiro + 1, primeiro + 3));
        ADD_FAILURE() << "a 256 must be told";
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.contains(QStringLiteral("um a um"))) << e.what();
    }
    EXPECT_EQ(inutilizados(primeiro, primeiro + 4), 2);
    // The numbers that remain go.
    ASSERT_TRUE(escritorio.Inutilizar(pedido(primeiro + 2, primeiro + 4)));
    EXPECT_EQ(inutilizados(primeiro, primeiro + 4), 5);
}

class MorteEEntradaHostil : public EstadosFiscaisNFCe
{
};

// A sale issued off-line carries a number the authority does not know: voiding a range over it
// is refused, naming the sale, with nothing sent and the row untouched; the sale is then sent
// from the office and authorised under that number.
TEST_F(MorteEEntradaHostil, VoidingAnOffLineSalesNumberIsRefusedAndTheSaleIsSentLater)
{
    const int v = venda();
    TTelaVendaTeste::ApontarInternet(0);
    auto s = servico();
    ASSERT_TRUE(s->NFCeEnviar(info(v)));
    apontarInternet();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    const int numero = coluna(v, "NUMERO_NOTAFISCAL").toInt();
    const QString chave = coluna(v, "NFE_CHAVEACESSO");
    const QString antes = estado(v);

    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    mensagens.clear();
    EXPECT_FALSE(escritorio.Inutilizar(pedido(numero - 1 > 0 ? numero - 1 : numero, numero + 1)));
    const QString recusa = ultima();
    EXPECT_TRUE(recusa.contains(QStringLiteral("Venda: %1 ").arg(v))) << recusa.toStdString();
    EXPECT_TRUE(recusa.contains(QStringLiteral("Situação: NFC-e off-line, a transmitir"))) << recusa.toStdString();
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeInutilizacao")), 0);
    EXPECT_EQ(estado(v), antes);
    EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), chave);

    ASSERT_TRUE(escritorio.Reenviar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("150"));
    const auto doc = autoridade->documento(chave);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->numero, numero);
    EXPECT_EQ(doc->cStat, 150);
}

} // namespace
