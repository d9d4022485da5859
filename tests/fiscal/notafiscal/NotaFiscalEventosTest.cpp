// The NF-e list's work on issued documents of the fiscal test shop against the simulated
// authority: the list's statement with bound values, the cancellation and its local effects
// written once (also when the first local write failed, or a driver is killed mid-way, or two
// terminals complete it at once), the correction letters with their sequences, the voiding
// request and the used-number check.

#include <future>

#include <QFile>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNFeCC.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

using M = TAutoridadeSimulada::TMudanca;
using namespace RegrasEventosNFe;

class NotasEmitidas : public NotasEmitidasTeste
{
protected:
    TEventosNotaFiscal eventos() { return TEventosNotaFiscal(modulo().FisNFe1(), dm.DBConexao); }
    TAutorCancelamento autor() { return {1, 41, QStringLiteral("ANA")}; }
    static QString falha(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
        return {};
    }
    // Cancels the sale as the list does: the event, then the local effects.
    QString cancelar(int venda, bool* escreveu = nullptr)
    {
        return falha([&] {
            const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, venda);
            const TRegistroCancelamento r =
                eventos().EnviarCancelamento(d, QString::fromLatin1(TestPki::CNPJ), QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            const bool e = TEventosNotaFiscal::AplicarCancelamento(venda, r, autor());
            if (escreveu)
                *escreveu = e;
        });
    }
    // What "Cancelar" answers for a sale already cancelled here: nothing is sent.
    static QString recusaCancelada(int venda, const char* situacao)
    {
        return QStringLiteral("A venda %1 está na situação \"%2\" e não aceita cancelamento do documento fiscal na "
                              "SEFAZ: nada foi enviado à SEFAZ.")
            .arg(venda)
            .arg(QString::fromUtf8(situacao));
    }
    QString coluna(int venda, const char* nome)
    {
        return valor(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)), {{"V", venda}});
    }
    // The last event batch sent and the processed event against their official schemas, both
    // signatures verified by xmlsec1 (files kept under test-output/notafiscal).
    void conferirEvento(const char* esquemaLote, const char* esquemaProcessado, const QString& nome)
    {
        const QString lote = QString::fromUtf8(sefaz().pedidos(QStringLiteral("RecepcaoEvento")).last().mensagem);
        const QString processado = modulo().FisNFe1().EventoNFe().Evento[0].RetInfEvento.XML;
        const QList<std::pair<QString, const char*>> documentos{{lote, esquemaLote}, {processado, esquemaProcessado}};
        for (const auto& [xml, esquema] : documentos) {
            const TResultadoEsquema r = ValidarEsquemaNFe(xml.toUtf8(), QString::fromLatin1(esquema));
            EXPECT_TRUE(r.Valido) << esquema << ": " << r.Mensagens.join(u'\n').toStdString();
            const QString arquivo = GravarSaidaTeste(QStringLiteral("notafiscal"), nome + u'-' + QString::fromLatin1(esquema).replace(QStringLiteral(".xsd"), QStringLiteral(".xml")), xml.toUtf8());
            EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, QStringLiteral("infEvento")));
        }
    }
    // The list's rows (NUMERO_NOTAFISCAL in order) for a filter.
    QList<int> listar(const TFiltroNotaFiscal& f)
    {
        Query q(dm.DBConexao);
        NotaFiscalLista::Aplicar(q, NotaFiscalLista::Montar(f));
        QList<int> numeros;
        for (q.open(); !q.eof(); q.next())
            numeros << q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
        return numeros;
    }
};

TEST_F(NotasEmitidas, ListFiltersWithBoundValues)
{
    montar(3);
    inserirOutraEmpresa(2);
    const int outro = inserir(QStringLiteral("CAD_CLIENTES"),
                              {{QStringLiteral("NOME"), QStringLiteral("D'AVILA COMERCIO")}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")}},
                              QStringLiteral("CODIGO"))
                          .toInt();
    const QDate hoje = relogio.now().date();
    auto linha = [&](int numero, const char* situacao, const char* total, Colunas extra = {}) {
        Colunas c{{QStringLiteral("NUMERO_NOTAFISCAL"), numero},
                  {QStringLiteral("NFE_SITUACAOCODIGO"), QString::fromLatin1(situacao)},
                  {QStringLiteral("TOTAL_NF"), moeda(total)},
                  {QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("3525%1").arg(numero, 6, 10, QLatin1Char('0'))},
                  {QStringLiteral("NFE_PROTOCOLOUSO"), QStringLiteral("1352%1").arg(numero)},
                  {QStringLiteral("DATA_ENTRADASAIDA"), QVariant::fromValue(TDateTime::fromDate(hoje))}};
        c << extra;
        return linhaVenda(c);
    };
    // Each row as the state it stands for leaves it: a protocol only where the document was
    // authorised, the state beside each code.
    const Colunas semProtocolo{{QStringLiteral("NFE_PROTOCOLOUSO"), QString()}};
    const auto comEstado = [&semProtocolo](const char* status) {
        Colunas c = semProtocolo;
        c << QPair<QString, QVariant>(QStringLiteral("STATUS"), QString::fromLatin1(status));
        return c;
    };
    linha(5, "1", "100", semProtocolo);
    linha(150, "100", "150.50", {{QStringLiteral("ID_CLIENTE"), outro}, {QStringLiteral("STATUS"), QStringLiteral("FECHADO")}});
    linha(151, "100", "150.49", {{QStringLiteral("STATUS"), QStringLiteral("FECHADO")}});
    linha(152, "100", "10", {{QStringLiteral("DATA_ENTRADASAIDA"), QVariant::fromValue(TDateTime::fromDate(hoje.addDays(-40)))},
                             {QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO")}});
    linha(7, "3", "20", {{QStringLiteral("STATUS"), QStringLiteral("CANCELADO")}, {QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO")}});
    linha(8, "4", "20", semProtocolo);
    linha(9, "5", "20", semProtocolo);
    linha(10, "302", "20", comEstado("DENEGADO"));
    linha(11, "7", "20", comEstado("FECHADO"));
    linha(12, "0", "20", comEstado("FECHADO"));
    linha(160, "100", "999", {{QStringLiteral("EMPRESA"), 2}});
    linha(161, "100", "999", {{QStringLiteral("TIPO_NF"), QStringLiteral("NFCE")}});
    linha(162, "100", "999", {{QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(hoje.addDays(-40)))}});

    TFiltroNotaFiscal f;
    f.Empresa = 1;
    f.Inicio = QDate(hoje.year(), hoje.month(), 1);
    f.Fim = hoje;
    const QList<QList<int>> porAba{{5}, {150, 151, 152}, {7}, {8}, {9}, {10}, {11}, {12}};
    for (int aba = 0; aba < 8; ++aba) {
        f.Aba = aba;
        EXPECT_EQ(listar(f), porAba[aba]) << NotaFiscalLista::Abas()[aba].Caption;
    }
    f.Aba = 1;
    struct Caso
    {
        int idx;
        const char* texto;
        QList<int> numeros;
    };
    const QList<Caso> casos{
        {0, "15", {150, 151, 152}},
        {0, "151", {151}},
        {1, "qualquer", {150, 151, 152}},
        {2, "x", {150, 151}}, // exit date within the period, whatever the text
        {3, "D'AV", {150}},
        {3, "' OR '1'='1", {}},
        {4, "3525000151", {151}},
        {5, "1352150", {150}},
        {6, "150,5", {150}},
        {6, "150.49", {150, 151}},
        {6, "abc", {}},
        {6, "' OR '1'='1", {}},
        {6, "", {150, 151, 152}},
    };
    for (const Caso& c : casos) {
        f.Idx = c.idx;
        f.Texto = QString::fromUtf8(c.texto);
        QList<int> obtidos = listar(f);
        if (c.idx != 0 && c.idx != 4)
            std::sort(obtidos.begin(), obtidos.end());
        EXPECT_EQ(obtidos, c.numeros) << c.idx << " " << c.texto;
    }
    // A customer against every customer.
    f.Idx = 0;
    f.Texto.clear();
    f.Cliente = outro;
    EXPECT_EQ(listar(f), QList<int>{150});
    f.Cliente = 0;
    // The column choice: ascending, descending, ascending again, and another column ascending.
    f.Idx = 0;
    f.Descendente = false;
    EXPECT_EQ(NotaFiscalLista::EscolherColuna(f, 6),
              (QStringList{QStringLiteral("Número"), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Saída"), QStringLiteral("Cliente"),
                           QStringLiteral("Chave"), QStringLiteral("Protocolo"), QStringLiteral(">> Total")}));
    EXPECT_EQ(NotaFiscalLista::CaptionLocalizar(6), QStringLiteral("F5 | Localizar <<Total>> "));
    EXPECT_EQ(listar(f), (QList<int>{152, 151, 150}));
    (void)NotaFiscalLista::EscolherColuna(f, 6);
    EXPECT_TRUE(f.Descendente);
    EXPECT_EQ(listar(f), (QList<int>{150, 151, 152}));
    (void)NotaFiscalLista::EscolherColuna(f, 6);
    EXPECT_FALSE(f.Descendente);
    (void)NotaFiscalLista::EscolherColuna(f, 6);
    (void)NotaFiscalLista::EscolherColuna(f, 0);
    EXPECT_FALSE(f.Descendente);
    EXPECT_EQ(listar(f), (QList<int>{150, 151, 152}));
}

// A registered cancellation (135, or 155 after the term) writes the row, cancels the open
// receivables (the settled one keeps its payment), returns the stock and switches the order,
// once; anything else writes nothing.
TEST_F(NotasEmitidas, CancellationUndoesMoneyStockAndOrderOnce)
{
    montarNotas();
    const Currency inicial = estoque();
    const int pedido = inserir(QStringLiteral("PEDIDOS"),
                               {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("FATURADO")}},
                               QStringLiteral("CODIGO"))
                           .toInt();
    const int a = emitir(201, {{QStringLiteral("ID_PEDIDO"), pedido}});
    ASSERT_EQ(coluna(a, "NFE_SITUACAOCODIGO"), QStringLiteral("100"));
    ASSERT_TRUE(QFile::exists(coluna(a, "NFE_ARQUIVO")));

    bool escreveu = false;
    EXPECT_EQ(cancelar(a, &escreveu), QString());
    EXPECT_TRUE(escreveu);
    EXPECT_EQ(coluna(a, "OPERACAO"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(a, "STATUS"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(a, "NFE_SITUACAOCODIGO"), QStringLiteral("3"));
    EXPECT_EQ(coluna(a, "NFE_SITUACAOSEFAZ"), QStringLiteral("Cancelada na SEFAZ"));
    EXPECT_EQ(coluna(a, "NFE_NFECANCELADA"), QStringLiteral("SIM"));
    EXPECT_EQ(coluna(a, "CANCELAMENTO_CODIGORETORNO"), QStringLiteral("135"));
    EXPECT_FALSE(coluna(a, "CANCELAMENTO_PROTOCOLO").isEmpty());
    EXPECT_FALSE(coluna(a, "CANCELAMENTO_SITUACAO").isEmpty());
    EXPECT_EQ(coluna(a, "CANCELAMENTO_USUARIO"), QStringLiteral("ANA"));
    EXPECT_FALSE(coluna(a, "CANCELAMENTO_DATA").isEmpty());
    EXPECT_EQ(coluna(a, "ID_PLANO_CONTAS"), QStringLiteral("41"));
    EXPECT_EQ(parcelasAbertas(a), 0);
    EXPECT_EQ(parcelasCanceladas(a), 1);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND QUITADO = 'SIM'"), {{"V", a}}), 1);
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", pedido}}), QStringLiteral("CANCELADO"));
    EXPECT_EQ(registrosDe(chave(a), M::Cancelada), 1);
    conferirEvento("envEventoCancNFe_v1.00.xsd", "procEventoCancNFe_v1.00.xsd", QStringLiteral("cancelamento"));

    // Cancelling again: the sale's situation says cancelled, so nothing is sent to the authority,
    // nothing more is written and no second event is registered.
    const QString protocolo = coluna(a, "CANCELAMENTO_PROTOCOLO");
    const qsizetype enviados = sefaz().pedidos(QStringLiteral("RecepcaoEvento")).size();
    escreveu = false;
    EXPECT_EQ(cancelar(a, &escreveu), recusaCancelada(a, "Cancelada depois de autorizada"));
    EXPECT_FALSE(escreveu);
    EXPECT_EQ(sefaz().pedidos(QStringLiteral("RecepcaoEvento")).size(), enviados);
    EXPECT_EQ(coluna(a, "CANCELAMENTO_PROTOCOLO"), protocolo);
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(registrosDe(chave(a), M::Cancelada), 1);

    // Past the term the authority answers 155: registered all the same.
    autoridade->setPrazoCancelamento(-1);
    const int b = emitir(202);
    EXPECT_EQ(cancelar(b, &escreveu), QString());
    EXPECT_TRUE(escreveu);
    EXPECT_EQ(coluna(b, "CANCELAMENTO_CODIGORETORNO"), QStringLiteral("155"));
    EXPECT_EQ(coluna(b, "NFE_SITUACAOCODIGO"), QStringLiteral("3"));
    EXPECT_EQ(estoque(), inicial);
    autoridade->setPrazoCancelamento(24 * 3600);

    // A refused event, a refused connection and a time-out write nothing.
    const int c = emitir(203);
    sefaz().enfileirar(QStringLiteral("RecepcaoEvento"), ScriptedSefaz::Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        RespostasDoPedidoTeste::TRespostaEvento recusa;
        recusa.cStat = 218;
        recusa.xMotivo = QStringLiteral("Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ");
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), 128, {recusa}).toUtf8();
    }));
    EXPECT_EQ(cancelar(c), QStringLiteral("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:218\r\n"
                                          "Motivo: Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ"));
    autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada, 1);
    EXPECT_FALSE(cancelar(c).isEmpty());
    // The engine gives up after one second; the authority answers later.
    modulo().FisNFe1().Configuracoes().WebServices().setTimeOut(1000);
    autoridade->queda(TAutoridadeSimulada::TQueda::Atraso, 1, 3000);
    EXPECT_EQ(cancelar(c), QStringLiteral("Connection Time Out"));
    autoridade->restabelecer();
    EXPECT_EQ(coluna(c, "NFE_SITUACAOCODIGO"), QStringLiteral("100"));
    EXPECT_EQ(coluna(c, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(parcelasAbertas(c), 1);
    EXPECT_EQ(estoque(), inicial - dinheiro("2"));
}

// Local writes that fail after the authority registered the cancellation: a failed record writes
// nothing, and "Cancelar" again asks the authority (573, then the situation) and records it with
// no second event; a failure of what follows leaves the record standing (the sale cancelled) and
// the rest waiting: "Cancelar" again is refused with nothing sent, and "Lançar no Caixa | F10"
// finishes it once.
TEST_F(NotasEmitidas, FailedLocalWritesAreCompletedBySecondAttempt)
{
    montarNotas();
    int numero = 301;
    for (const char* passo : {TEventosNotaFiscal::PassoVenda, TCancelamentoRegistrado::PassoPedido,
                              TCancelamentoRegistrado::PassoEstoque, TCancelamentoRegistrado::PassoTitulos}) {
        SCOPED_TRACE(passo);
        const bool registro = QLatin1String(passo) == QLatin1String(TEventosNotaFiscal::PassoVenda);
        const int v = emitir(numero++);
        const Currency inicial = estoque();
        Checkpoint::setHandler([passo](const QString& p) {
            if (p == QLatin1String(passo))
                throw PlatformError(QStringLiteral("falha simulada"));
        });
        bool escreveu = false;
        EXPECT_EQ(cancelar(v, &escreveu), registro ? QStringLiteral("falha simulada") : QString());
        Checkpoint::setHandler({});
        EXPECT_EQ(escreveu, !registro);
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), registro ? QStringLiteral("100") : QStringLiteral("3"));
        EXPECT_EQ(coluna(v, "STATUS"), registro ? QStringLiteral("TRANSMITIDO") : QStringLiteral("CANCELADO"));
        EXPECT_EQ(coluna(v, "CANCELAMENTO_PROTOCOLO").isEmpty(), registro);
        EXPECT_EQ(parcelasAbertas(v), 1);
        EXPECT_EQ(estoque(), inicial);

        if (registro) {
            escreveu = false;
            EXPECT_EQ(cancelar(v, &escreveu), QString());
            EXPECT_TRUE(escreveu);
        } else {
            const qsizetype enviados = sefaz().pedidos(QStringLiteral("RecepcaoEvento")).size();
            EXPECT_EQ(cancelar(v), recusaCancelada(v, "Cancelada depois de autorizada, estorno aguardando caixa"));
            EXPECT_EQ(sefaz().pedidos(QStringLiteral("RecepcaoEvento")).size(), enviados);
            EXPECT_EQ(parcelasAbertas(v), 1);
            EXPECT_EQ(estoque(), inicial);
            // The key the refusal of the list names: one question, answered yes.
            tela.answer(true);
            EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")));
        }
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("3"));
        EXPECT_EQ(coluna(v, "CANCELAMENTO_CODIGORETORNO"), QStringLiteral("135"));
        EXPECT_EQ(parcelasAbertas(v), 0);
        EXPECT_EQ(estoque(), inicial + dinheiro("2"));
        EXPECT_EQ(registrosDe(chave(v), M::Cancelada), 1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                               {{"V", v}}),
                  0);
    }
}

// The first and second correction letters go with sequences 1 and 2, a multi-line text on one
// line; a refused letter raises its own text; the 21st is not sent.
TEST_F(NotasEmitidas, CorrectionLettersCarryTheirSequence)
{
    montarNotas();
    const int v = emitir(401);
    const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, v);
    const QString cnpj = QString::fromLatin1(TestPki::CNPJ);
    TEventosNotaFiscal e = eventos();
    const QString texto = QStringLiteral("Endereco de entrega:\r\nRua das Flores,  100\r\nBairro Centro");
    for (int esperado : {1, 2}) {
        const int seq = e.ProximaSequenciaCCe(d.NFE_CHAVEACESSO);
        EXPECT_EQ(seq, esperado);
        EXPECT_EQ(falha([&] { e.EnviarCCe(d, cnpj, texto, seq); }), QString());
        const TInfEvento& enviado = modulo().FisNFe1().EventoNFe().Evento[0].InfEvento;
        EXPECT_EQ(enviado.nSeqEvento, esperado);
        EXPECT_EQ(enviado.detEvento.xCorrecao, QStringLiteral("Endereco de entrega: Rua das Flores, 100 Bairro Centro"));
        EXPECT_EQ(modulo().FisNFe1().EventoNFe().Evento[0].RetInfEvento.cStat, 135);
        conferirEvento("envCCe_v1.00.xsd", "procCCeNFe_v1.00.xsd", QStringLiteral("cce-%1").arg(esperado));
        const TResultadoEsquema detalhe = ValidarEsquemaNFe(
            EventosNFeTeste::DetalheIsolado(QString::fromUtf8(sefaz().pedidos(QStringLiteral("RecepcaoEvento")).last().mensagem), 0).toUtf8(),
            QStringLiteral("e110110_v1.00.xsd"));
        EXPECT_TRUE(detalhe.Valido) << detalhe.Mensagens.join(u'\n').toStdString();
    }
    EXPECT_EQ(registrosDe(d.NFE_CHAVEACESSO, M::Evento), 2);
    EXPECT_EQ(coluna(v, "NFE_SITUACAOSEFAZ"), QStringLiteral("Autorizado o uso da NF-e [Carta de Correção Enviada]"));

    // The same sequence again is a duplicate: refused with the authority's code.
    const QString recusa = falha([&] { e.EnviarCCe(d, cnpj, texto, 2); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Ocorreu o seguinte erro ao enviar a correção da nota fiscal eletrônica:\r\nCódigo: 573\r\n")))
        << recusa.toStdString();
    EXPECT_EQ(registrosDe(d.NFE_CHAVEACESSO, M::Evento), 2);
    // The authority's reason is kept in the message log.
    const QString log = linhasMensagens().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Não foi possível enviar Carta de Correção para NF-e 000401"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("O servidor da SEFAZ retornou a seguinte mensagem: ")));
}

// Every event the NF-e list sends is kept: its procEventoNFe (the event with the authority's
// protocol) in the event folder, its request and reply among the saved traces, all found by the
// event's id, that is the document's key; one event's files never replace another's.
TEST_F(NotasEmitidas, XmlGuardadoEveryEventOfTheListIsKeptByItsKey)
{
    montarNotas();
    const int v = emitir(501);
    const int w = emitir(502);
    const QString cnpj = QString::fromLatin1(TestPki::CNPJ);
    const QString texto = QStringLiteral("Endereco de entrega: Rua das Flores, 100");
    struct Caso
    {
        const char* nome;
        int venda;
        const char* tpEvento;
        int sequencia;
    };
    const Caso casos[] = {
        {"carta de correção 1", v, "110110", 1},
        {"carta de correção 2", v, "110110", 2},
        {"cancelamento", w, "110111", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, c.venda);
        if (QLatin1String(c.tpEvento) == QLatin1String("110111"))
            ASSERT_EQ(cancelar(c.venda), QString());
        else
            ASSERT_EQ(falha([&] { eventos().EnviarCCe(d, cnpj, texto, c.sequencia); }), QString());
        const QString id = QLatin1String(c.tpEvento) + d.NFE_CHAVEACESSO + QStringLiteral("%1").arg(c.sequencia, 2, 10, QChar(u'0'));
        const QStringList proc = ArquivosDaChave(DataRoot::path(QStringLiteral("NFE/EVENTOS")), id, QStringLiteral("-procEventoNFe.xml"));
        ASSERT_EQ(proc.size(), 1);
        QFile f(proc.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>"))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<cStat>135</cStat>")));
        const TResultadoEsquema esquema = ValidarEsquemaNFe(xml.toUtf8(), QLatin1String(c.tpEvento) == QLatin1String("110111")
                                                                               ? QStringLiteral("procEventoCancNFe_v1.00.xsd")
                                                                               : QStringLiteral("procCCeNFe_v1.00.xsd"));
        EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
        const QString salvar = DataRoot::path(QStringLiteral("NFE/SALVAR"));
        EXPECT_EQ(ArquivosDaChave(salvar, id, QStringLiteral("-ped-eve.xml")).size(), 1);
        // The request and the reply.
        EXPECT_EQ(ArquivosDaChave(salvar, id, QStringLiteral("-eve.xml")).size(), 2);
    }
}

TEST_F(NotasEmitidas, VoidingChecksUsedNumbersAndSendsModel55)
{
    montarNotas();
    inserirOutraEmpresa(2);
    linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 505}, {QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO")},
                {QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("35250505")}});
    linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 506}, {QStringLiteral("STATUS"), QStringLiteral("CANCELADO")}});
    linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 507}, {QStringLiteral("TIPO_NF"), QStringLiteral("NFCE")}});
    linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 508}, {QStringLiteral("EMPRESA"), 2}});
    linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 509}, {QStringLiteral("SERIE"), QStringLiteral("2")}});
    const int codigo505 = valorInteiro(QStringLiteral("SELECT CODIGO FROM VENDAS WHERE NUMERO_NOTAFISCAL = 505"));
    const int codigo506 = valorInteiro(QStringLiteral("SELECT CODIGO FROM VENDAS WHERE NUMERO_NOTAFISCAL = 506"));

    // A cancelled NF-e used its number: it is listed as the authorised one.
    QString texto;
    EXPECT_TRUE(VerificarNumeracaoUtilizada(dm.DBConexao, 1, 1, 507, 509, texto)) << texto.toStdString();
    EXPECT_EQ(texto, QString());
    EXPECT_FALSE(VerificarNumeracaoUtilizada(dm.DBConexao, 1, 1, 500, 509, texto));
    EXPECT_EQ(texto, QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!\r\n\r\nNão é possível inutilizar esta faixa de numeração!\r\n\r\n"
                                    "Série: 1\r\nFaixa solicitada: 000500 a 000509\r\n\r\n"
                                    "Foram encontradas 2 nota(s) fiscal(is) emitida(s):\r\n\r\n"
                                    "  • NFe 000505 | Venda: %1 | Data: 31/07/2025 | Status: TRANSMITIDO\r\n"
                                    "  • NFe 000506 | Venda: %2 | Data: 31/07/2025 | Status: CANCELADO\r\n"
                                    "\r\n📌 AÇÃO NECESSÁRIA:\r\n1. Revise a numeração informada\r\n"
                                    "2. Verifique se as notas listadas foram realmente emitidas\r\n"
                                    "3. Inutilize apenas números que NÃO foram utilizados")
                         .arg(codigo505)
                         .arg(codigo506));
    // The dialog's first tests come before any database read: a closed connection is not asked.
    Connection fechada;
    const TFalhaInutilizacao f = ConferirInutilizacao(fechada, 1, {2025, 1, 10, 9, QStringLiteral("NUMERACAO PULADA POR FALHA")});
    EXPECT_TRUE(f.Mensagem.startsWith(QStringLiteral("NUMERAÇÃO INVÁLIDA!")));
    const TFalhaInutilizacao g = ConferirInutilizacao(fechada, 1, {2025, 1, 9, 10, QStringLiteral("NUMERACAO PULADA POR FALHA")});
    EXPECT_TRUE(g.Mensagem.startsWith(QStringLiteral("❌ ERRO AO VALIDAR NUMERAÇÃO\r\n\r\nNão foi possível verificar se a "
                                                     "numeração está disponível.\r\n\r\nErro: ")))
        << g.Mensagem.toStdString();
    EXPECT_TRUE(g.Mensagem.endsWith(QStringLiteral("\r\n\r\nVerifique a conexão com o banco de dados.")));
    EXPECT_EQ(g.Foco, TCampoInutilizacao::NumeroInicial);

    // 102 gives the protocol and records the range; the request carries the CNPJ's digits and
    // model 55.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 700 WHERE EMPRESA = 1"));
    TEventosNotaFiscal e = eventos();
    QString protocolo;
    EXPECT_EQ(falha([&] {
                  const QString c = QString::fromLatin1(TestPki::CNPJ);
                  const QString formatado = c.left(2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' + c.mid(12);
                  protocolo = e.InutilizarFaixa(1, formatado, QStringLiteral("NUMERACAO PULADA POR FALHA"), 2025, 1,
                                                600, 605)
                                  .Protocolo;
              }),
              QString());
    EXPECT_FALSE(protocolo.isEmpty());
    const QString pedido = QString::fromUtf8(sefaz().pedidos(QStringLiteral("NfeInutilizacao")).last().mensagem);
    EXPECT_TRUE(pedido.contains(QStringLiteral("<CNPJ>") + QString::fromLatin1(TestPki::CNPJ) + QStringLiteral("</CNPJ>")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<mod>55</mod>")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<nNFIni>600</nNFIni><nNFFin>605</nNFFin>")));
    // A range overlapping a voided one is refused with the authority's code (256: which number it
    // holds voided is not said).
    const QString recusa = falha([&] {
        (void)e.InutilizarFaixa(1, QString::fromLatin1(TestPki::CNPJ), QStringLiteral("NUMERACAO PULADA POR FALHA"),
                                2025, 1, 603, 610);
    });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("ERRO AO INUTILIZAR\r\n\r\nCódigo: 256\r\nMotivo: "))) << recusa.toStdString();
    // The voided range is recorded once; the refused one records nothing.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NUMERO_NOTAFISCAL BETWEEN 600 AND 605 "
                                          "AND NFE_SITUACAOCODIGO = '5'")),
              6);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NUMERO_NOTAFISCAL BETWEEN 606 AND 610")), 0);
}

// The driver killed at each step: before the record's commit the sale is as it was and the next
// run records it; after it the sale stays cancelled, and the next run (finding it recorded)
// finishes what followed, once.
TEST_F(NotasEmitidas, KilledMidCancellationKeepsTheRecordAndFinishesOnce)
{
    montarNotas();
    const int v = emitir(501);
    const Currency inicial = estoque();
    const ConnectionParams params = banco.banco().params();
    auto situacao = [&params, v, this] {
        Connection c;
        c.open(params);
        Query q(c, QStringLiteral("SELECT V.NFE_SITUACAOCODIGO, "
                                  "(SELECT COUNT(*) FROM FIN_CTARECEBER R WHERE R.IDVENDA = V.CODIGO AND R.MOTIVO_BAIXA = 999), "
                                  "(SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P) FROM VENDAS V WHERE V.CODIGO = :V"));
        q.param(QStringLiteral("P")).setInteger(produtoEstoque());
        q.param(QStringLiteral("V")).setInteger(v);
        q.open();
        const QString r = QStringLiteral("%1 %2 %3").arg(q.field(0).asString()).arg(q.field(1).asInteger()).arg(q.field(2).asCurrency().toXml(2));
        q.close();
        c.close();
        return r;
    };
    const QString antes = QStringLiteral("100 0 %1").arg(inicial.toXml(2));
    const QString registrada = QStringLiteral("3 0 %1").arg(inicial.toXml(2));
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    const QStringList args{QStringLiteral("7"), QString::number(v), QStringLiteral("135"), QStringLiteral("135250000000001")};
    const struct
    {
        const char* passo;
        const QString& depois;
    } passos[] = {{TEventosNotaFiscal::PassoVenda, antes},
                  {TEventosNotaFiscal::PassoRegistrado, registrada},
                  {TCancelamentoRegistrado::PassoPedido, registrada},
                  {TCancelamentoRegistrado::PassoEstoque, registrada},
                  {TCancelamentoRegistrado::PassoTitulos, registrada}};
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        ProgramaDriver driver(QStringLiteral(ZAVO_CANCELAMENTO_NFE), params, args + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(p.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(p.passo)));
        driver.matar();
        EXPECT_EQ(situacao(), p.depois);
    }
    for (int vez = 0; vez < 2; ++vez) {
        ProgramaDriver driver(QStringLiteral(ZAVO_CANCELAMENTO_NFE), params, args);
        EXPECT_EQ(driver.terminar(), QStringList{QStringLiteral("JA CANCELADA")}) << driver.erros().toStdString();
        EXPECT_EQ(situacao(), QStringLiteral("3 1 %1").arg((inicial + dinheiro("2")).toXml(2)));
    }
    dm.DBConexao.open(params);
}

// Two terminals complete the same cancellation at once on the shop's server: one writes it,
// the other finds it written; the stock comes back once.
class ServidorNotasEmitidas : public NotasEmitidas
{
};

TEST_F(ServidorNotasEmitidas, TwoTerminalsCancelOnce)
{
    montarNotas();
    const int v = emitir(601);
    const Currency inicial = estoque();
    const auto params = levarAoServidor(QStringLiteral("cancelamento-nfe.fdb"));
    if (!params)
        GTEST_SKIP() << "servidor Firebird indisponível";
    const QStringList args{QStringLiteral("7"), QString::number(v), QStringLiteral("135"), QStringLiteral("135250000000001")};
    for (int rodada = 0; rodada < 3; ++rodada) {
        ProgramaDriver a(QStringLiteral(ZAVO_CANCELAMENTO_NFE), *params, args);
        ProgramaDriver b(QStringLiteral(ZAVO_CANCELAMENTO_NFE), *params, args);
        QStringList saidas = a.terminar() + b.terminar();
        saidas.sort();
        EXPECT_EQ(saidas, (rodada == 0 ? QStringList{QStringLiteral("CANCELADA"), QStringLiteral("JA CANCELADA")}
                                       : QStringList{QStringLiteral("JA CANCELADA"), QStringLiteral("JA CANCELADA")}))
            << saidas.join(u'\n').toStdString() << a.erros().toStdString() << b.erros().toStdString();
    }
    EXPECT_EQ(estoque(), inicial + dinheiro("2"));
    EXPECT_EQ(parcelasCanceladas(v), 1);
    dm.DBConexao.close();
    QFile::remove(params->database);
}

// The correction letter takes what its event's schema takes: "nº", "1ª", "25 °C" are typed and
// pasted whole, sent and registered (135), the event valid against its schema; a C1 control
// character the schema refuses is dropped as it is pasted.
class DocumentoDizAVendaCCe : public NotasEmitidas
{
};

TEST_F(DocumentoDizAVendaCCe, AceitaOsCaracteresDaSefaz)
{
    for (const QChar c : {QChar(0xBA), QChar(0xAA), QChar(0xB0), QChar(0xE7), QChar(0xC9), QChar(u'~'), QChar(0xB9)})
        EXPECT_TRUE(AceitaCaractereCCe(c)) << int(c.unicode());
    for (const QChar c : {QChar(0x85), QChar(0x80), QChar(0x2019), QChar(0x7F)})
        EXPECT_FALSE(AceitaCaractereCCe(c)) << int(c.unicode());

    montarNotas();
    const int v = emitir(402);
    const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, v);
    const QString texto = QStringLiteral("Peça nº 12, 1ª via, conservar a 25 °C");
    TFrmNFeCC dialogo;
    dialogo.show();
    dialogo.memoJustificativa->setFocus();
    // Typed key by key, each key's text as the keyboard gives it.
    for (const QChar c : texto) {
        QKeyEvent tecla(QEvent::KeyPress, c.isLetter() ? int(c.toUpper().unicode()) : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialogo.memoJustificativa, &tecla);
        QKeyEvent solta(QEvent::KeyRelease, tecla.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialogo.memoJustificativa, &solta);
    }
    EXPECT_EQ(dialogo.TextoCorrecao(), texto);
    dialogo.memoJustificativa->setPlainText(texto + QChar(0x85));
    EXPECT_EQ(dialogo.TextoCorrecao(), texto);

    TEventosNotaFiscal e = eventos();
    EXPECT_EQ(falha([&] { e.EnviarCCe(d, QString::fromLatin1(TestPki::CNPJ), dialogo.TextoCorrecao(), 1); }), QString());
    EXPECT_EQ(modulo().FisNFe1().EventoNFe().Evento[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(modulo().FisNFe1().EventoNFe().Evento[0].InfEvento.detEvento.xCorrecao, texto);
    conferirEvento("envCCe_v1.00.xsd", "procCCeNFe_v1.00.xsd", QStringLiteral("cce-simbolos"));
    const TResultadoEsquema detalhe = ValidarEsquemaNFe(
        EventosNFeTeste::DetalheIsolado(QString::fromUtf8(sefaz().pedidos(QStringLiteral("RecepcaoEvento")).last().mensagem), 0)
            .toUtf8(),
        QStringLiteral("e110110_v1.00.xsd"));
    EXPECT_TRUE(detalhe.Valido) << detalhe.Mensagens.join(u'\n').toStdString();
}

} // namespace
