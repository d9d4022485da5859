// Every situation a sale row can be in, as the program and older versions write it, asked of every
// reader by its own path: the program's rule and the database's view name the same situation;
// the counter's F12 and the NF-e wizard import its order only when the situation lets the order
// go; the dashboard and the customer register count its total and its instalment only when it is
// in force; the document rule prints it as the situation says; a register opening finds its money
// or its refund waiting only when the situation waits for them; the NF-e list offers "Concluir |
// F6" and the NFC-e list's "Aguardando Caixa" tab lists it as the situation says. Each answer is
// the situation's line of the one table, and that table is the database's, line by line.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TDocumentoFiscal.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TSessaoUsuario.h"
#include "core/TSituacaoVenda.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Query.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"

namespace {

using S = TSituacaoVenda::TSituacao;

// A sale row as a writer leaves it. NULL columns are null pointers.
struct CasoSituacao
{
    const char* nome;
    const char* tipoNF;
    const char* status;
    const char* operacao;
    const char* transmitido;
    const char* codigo;
    const char* protocoloUso;
    const char* protocoloDenegacao;
    bool estornoAguardando;
    S situacao; // the situation the row is in
};

void PrintTo(const CasoSituacao& c, std::ostream* os)
{
    *os << c.nome;
}

const char* const Prot = "135260000000101";

// What a presenter was told.
QString Textos(const RecordingPresenter& AMensagens)
{
    QStringList t;
    for (const RecordingPresenter::Call& chamada : AMensagens.messages())
        t << chamada.text;
    return t.join(QStringLiteral(" | "));
}

const CasoSituacao kCasos[] = {
    {"rascunho_nfe", "NFE", "ABERTO", "SAIDA", "NAO", "1", nullptr, nullptr, false, S::Rascunho},
    {"rascunho_nfe_sem_status_de_versao_antiga", "NFE", nullptr, "SAIDA", nullptr, "1", nullptr, nullptr, false,
     S::Rascunho},
    {"rascunho_nfe_reaberto_nao_de_versao_antiga", "NFE", "NAO", "SAIDA", "NAO", "1", nullptr, nullptr, false,
     S::Rascunho},
    {"nfe_rejeitada_continua_rascunho", "NFE", "ABERTO", "SAIDA", "NAO", "539", nullptr, nullptr, false, S::Rascunho},
    {"aberta_no_balcao_fiscal", "NFCE", "ABERTO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Aberta},
    {"aberta_no_balcao_nao_fiscal", "PDV", "ABERTO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Aberta},
    {"desistida_aguardando_sefaz", "NFCE", "AGUARDANDO_SEFAZ", "SAIDA", "NAO", "G", nullptr, nullptr, false,
     S::AguardandoSefaz},
    {"nfe_autorizada_a_fechar", "NFE", "TRANSMITIDO", "SAIDA", "SIM", "100", Prot, nullptr, false,
     S::NFeAutorizadaAFechar},
    {"nfe_contingencia_a_fechar", "NFE", "CONTIGENCIA", "SAIDA", "NAO", "7", nullptr, nullptr, false,
     S::NFeContingenciaAFechar},
    {"nfe_fechada", "NFE", "FECHADO", "SAIDA", "SIM", "100", Prot, nullptr, false, S::NFeFechada},
    {"nfe_fechada_em_contingencia", "NFE", "FECHADO", "SAIDA", "NAO", "7", nullptr, nullptr, false,
     S::NFeFechadaContingencia},
    {"nfe_fechada_sem_protocolo_por_versao_antiga", "NFE", "FECHADO", "SAIDA", "NAO", "1", nullptr, nullptr, false,
     S::NFeFechadaSemProtocolo},
    {"nfe_sem_valor_fiscal_fechada_sem_envio", "NFE", "FECHADO", "SAIDA", "NAO", "0", nullptr, nullptr, false,
     S::NFeFechadaSemProtocolo},
    {"nfce_autorizada", "NFCE", "TRANSMITIDO", "SAIDA", "SIM", "100", Prot, nullptr, false, S::NFCeAutorizada},
    {"nfce_off_line", "NFCE", "CONTIGENCIA", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false, S::NFCeContingencia},
    // The previous version's "Reenviar Todas" marked what it sent so and kept no answer.
    {"nfce_enviada_sem_resposta_por_versao_antiga", "NFCE", "NAO", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false,
     S::NFCeEnviadaSemResposta},
    {"nao_fiscal_concluida", "PDV", "FATURADO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Faturada},
    {"nfce_denegada", "NFCE", "DENEGADO", "SAIDA", nullptr, "110", nullptr, Prot, false, S::Denegada},
    {"nfce_denegada_estorno_aguardando", "NFCE", "DENEGADO", "SAIDA", nullptr, "301", nullptr, Prot, true,
     S::DenegadaEstornoAguardando},
    {"nfe_denegada_deixada_fechada_por_versao_antiga", "NFE", "FECHADO", "SAIDA", "SIM", "302", nullptr, Prot, false,
     S::Denegada},
    {"nfe_denegada_fechada_so_com_protocolo", "NFE", "FECHADO", "SAIDA", "NAO", "7", nullptr, Prot, false,
     S::Denegada},
    {"nfe_contingencia_a_fechar_denegada_so_pelo_protocolo", "NFE", "CONTIGENCIA", "SAIDA", "NAO", "7", nullptr, Prot,
     false, S::Denegada},
    {"nfce_cancelada_depois_de_autorizada", "NFCE", "CANCELADO", "CANCELADO", "SIM", "135", Prot, nullptr, false,
     S::CanceladaAutorizada},
    {"nao_fiscal_cancelada", "PDV", "CANCELADO", "CANCELADO", "NAO", "A", nullptr, nullptr, false, S::Cancelada},
    // A cancellation the authority answered out of its deadline, stored by its code alone by an
    // older version: a cancellation, whatever the status left.
    {"nfe_cancelada_fora_de_prazo_so_pelo_codigo", "NFE", "FECHADO", "SAIDA", "SIM", "151", Prot, nullptr, false,
     S::CanceladaAutorizada},
    {"nfce_cancelada_na_sefaz_estorno_aguardando", "NFCE", "CANCELADO", "CANCELADO", "SIM", "3", Prot, nullptr, true,
     S::CanceladaAutorizadaEstornoAguardando},
    {"cancelada_sem_autorizacao_estorno_aguardando", "PDV", "CANCELADO", "CANCELADO", "NAO", "A", nullptr, nullptr, true,
     S::CanceladaEstornoAguardando},
    {"nfce_numero_inutilizado", "NFCE", nullptr, nullptr, nullptr, "I", nullptr, nullptr, false, S::Inutilizada},
    {"marca_sim_de_versao_antiga_sem_autorizacao", "NFCE", "SIM", "SAIDA", "SIM", "539", nullptr, nullptr, false,
     S::Outra},
};

class VendaUmaSituacaoLeitores : public TodaVendaContada, public testing::WithParamInterface<CasoSituacao>
{
protected:
    static constexpr int Pedido = 900;

    void SetUp() override
    {
        relogio.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        montarLojaDoMes();
        // The register the sale was meant for closed before its money was posted.
        caixaFechado = valorInteiro(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, "
                                                   "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, "
                                                   "'CAIXA-01', 'FECHADO', :D, '08:00:00', 0) RETURNING ID"),
                                    {{"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}});
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL, "
                                "CLIENTE) VALUES (:P, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'ABERTO', 21, :C)"),
                 {{"P", Pedido}, {"C", cliente()}});
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                                "VLR_DESCONTO, VLR_TOTAL) VALUES (:P, 1, 1, 'A1', 2, 10.5, 0, 0, 21)"),
                 {{"P", Pedido}});
    }

    // The row as its writer leaves it, at another terminal (CAIXA-02, user 8): 50,00 received in
    // cash for register caixaFechado, made out
    // to the shop's customer, carrying order Pedido, with an open instalment of 20,00 due today.
    int gravar(const CasoSituacao& c)
    {
        const auto texto = [](const char* t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
        const bool nfe = QLatin1String(c.tipoNF) == u"NFE";
        const QVariant hoje = QVariant::fromValue(TDateTime::fromDate(relogio.now().date()));
        const int v = inserir(QStringLiteral("VENDAS"),
                              {{QStringLiteral("EMPRESA"), 1},
                               {QStringLiteral("TIPO_NF"), texto(c.tipoNF)},
                               {QStringLiteral("MODELO"), nfe ? QStringLiteral("55") : QStringLiteral("65")},
                               {QStringLiteral("CUPOM"), nfe ? QStringLiteral("NAO") : QStringLiteral("SIM")},
                               {QStringLiteral("STATUS"), texto(c.status)},
                               {QStringLiteral("OPERACAO"), texto(c.operacao)},
                               {QStringLiteral("NFE_TRANSMITIDO"), texto(c.transmitido)},
                               {QStringLiteral("NFE_SITUACAOCODIGO"), texto(c.codigo)},
                               {QStringLiteral("NFE_PROTOCOLOUSO"), texto(c.protocoloUso)},
                               {QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), texto(c.protocoloDenegacao)},
                               {QStringLiteral("NUMERO_NOTAFISCAL"), 77},
                               {QStringLiteral("ID_CLIENTE"), cliente()},
                               {QStringLiteral("ID_USUARIO"), 8},
                               {QStringLiteral("ID_CAIXA"), caixaFechado},
                               {QStringLiteral("NOME_TERMINAL"), QStringLiteral("CAIXA-02")},
                               {QStringLiteral("ID_FORMAPAGTO"), formaDinheiro()},
                               {QStringLiteral("ID_PEDIDO"), Pedido},
                               {QStringLiteral("TOTAL_NF"), moeda("50")},
                               {QStringLiteral("VALORRECEBIDO"), moeda("50")},
                               {QStringLiteral("EMISSAO"), hoje},
                               {QStringLiteral("DATA_ENTRADASAIDA"), hoje}},
                              QStringLiteral("CODIGO"))
                          .toInt();
        comVendaAberta(v, [&] {
            inserir(QStringLiteral("FIN_CTARECEBER"),
                    {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("IDVENDA"), v}, {QStringLiteral("CLIENTE"), cliente()},
                     {QStringLiteral("DOCUMENTO"), QStringLiteral("77/001")}, {QStringLiteral("VALOR"), moeda("20")},
                     {QStringLiteral("VALOR_SALDO"), moeda("20")}, {QStringLiteral("QUITADO"), QStringLiteral("NAO")},
                     {QStringLiteral("DATA"), hoje}, {QStringLiteral("VENCIMENTO"), hoje}});
        });
        if (c.estornoAguardando)
            executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) "
                                    "VALUES (:V, 1, 8, CURRENT_TIMESTAMP)"),
                     {{"V", v}});
        return v;
    }

    // A refusal (an import, the order list's cancellation) names what holds the order as its
    // situation says: an open counter sale as such, anything else by its situation's words (and
    // an NF-e by its number), never as an open sale.
    static bool nomeiaQuemSegura(const QString& ATexto, const CasoSituacao& c, const TSituacaoVenda::TRespostas& r)
    {
        if (c.situacao == S::Aberta)
            return ATexto.contains(QStringLiteral("Pedido %1 já está em uma venda aberta.").arg(Pedido));
        const bool nfe = QLatin1String(c.tipoNF) == u"NFE";
        return ATexto.contains(QString::fromUtf8(r.Descricao)) && !ATexto.contains(QStringLiteral("venda aberta"))
               && (!nfe || ATexto.contains(QStringLiteral("na NF-e 77")));
    }

    int caixaFechado = 0;
};

TEST_P(VendaUmaSituacaoLeitores, CadaLeitorRespondeOQueATabelaDiz)
{
    const CasoSituacao& c = GetParam();
    const int v = gravar(c);
    const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(c.situacao);

    // The program's rule and the database's view read the row as the same situation.
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), c.situacao);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}}),
              QString::fromLatin1(r.Codigo));

    // The figures: the dashboard's sales and receivables of the month, the customer register's
    // sales and "A Receber"/"Saldo a Receber".
    const Currency venda = r.Vigente ? Currency(50) : Currency(0);
    const Currency parcela = r.Vigente ? Currency(20) : Currency(0);
    {
        TdmDashboard dados(dm.DBConexao);
        std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
        painel->AtualizarGrafico();
        EXPECT_EQ(painel->DadosCards().VendaAtual, venda);
        EXPECT_EQ(painel->DadosFinanceiros().ReceberHoje, parcela);
        EXPECT_EQ(painel->DadosFinanceiros().RestanteReceber, parcela);
    }
    {
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        EXPECT_EQ(clientes.Totais().Vendas, venda);
        EXPECT_EQ(clientes.Totais().Receber, parcela);
        EXPECT_EQ(clientes.Totais().Saldo, parcela);
    }

    // The document: printed and mailed as the situation's document, or refused.
    const TDocumentoFiscal::TLeitura documento = TDocumentoFiscal::Ler(dm.DBConexao, v);
    const TDocumentoFiscal::TEstado esperado = [&] {
        switch (r.Documento) {
        case TSituacaoVenda::TDocumento::Autorizado:
            return TDocumentoFiscal::TEstado::Autorizado;
        case TSituacaoVenda::TDocumento::Contingencia:
            return TDocumentoFiscal::TEstado::Contingencia;
        case TSituacaoVenda::TDocumento::Denegado:
            return TDocumentoFiscal::TEstado::Denegado;
        case TSituacaoVenda::TDocumento::Cancelado:
            return TDocumentoFiscal::TEstado::Cancelado;
        case TSituacaoVenda::TDocumento::Nenhum:
            break;
        }
        return TDocumentoFiscal::TEstado::SemDocumento;
    }();
    EXPECT_EQ(TDocumentoFiscal::Estado(documento), esperado);
    const bool imprime = esperado == TDocumentoFiscal::TEstado::Autorizado ||
                         esperado == TDocumentoFiscal::TEstado::Contingencia ||
                         esperado == TDocumentoFiscal::TEstado::Cancelado;
    EXPECT_EQ(TDocumentoFiscal::MotivoSemDocumento(documento).isEmpty(), imprime);

    // A register opening: what it would post (the money, or the denial's refund).
    bool dinheiro = false;
    bool estorno = false;
    for (const TVendasAguardandoCaixa::TVenda& w : TVendasAguardandoCaixa(dm).Listar(1, 0))
        if (w.CODIGO == v)
            (w.Estorno ? estorno : dinheiro) = true;
    EXPECT_EQ(dinheiro, r.AguardaCaixa) << "abertura lança o dinheiro";
    EXPECT_EQ(estorno, r.AguardaEstorno) << "abertura lança o estorno";

    // The lists' keys: the NF-e list's "Concluir | F6", the NFC-e list's "Aguardando Caixa" tab.
    if (QLatin1String(c.tipoNF) == u"NFE") {
        EXPECT_EQ(TEstadoNFe::ConclusaoPendente(TEstadoNFe::Ler(dm.DBConexao, v)), r.AguardaFechamento);
    } else {
        EXPECT_FALSE(r.AguardaFechamento);
        TFiltroNFCe filtro;
        filtro.Empresa = 1;
        filtro.Inicio = relogio.now().date().addDays(-30);
        filtro.Fim = relogio.now().date().addDays(30);
        filtro.Aba = TFiltroVendasNFCe::AbaAguardandoCaixa;
        Query q(dm.DBConexao);
        ASSERT_TRUE(TFiltroVendasNFCe::Preparar(q, filtro));
        bool listada = false;
        for (q.open(); !q.eof(); q.next())
            listada = listada || q.field(QStringLiteral("CODIGO")).asInteger() == v;
        EXPECT_EQ(listada, r.AguardaCaixa || r.AguardaEstorno);
    }

    // "Lançar no Caixa | F10" of the lists: it posts only what the situation says waits (asked,
    // and declined here, when the user has a register open; else told to open one).
    {
        const bool aguarda = r.AguardaCaixa || r.AguardaEstorno;
        const bool caixaAberto =
            valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE EMPRESA = 1 AND STATUS = 'ABERTO' AND "
                                        "ID_USUARIO = :U"),
                         {{"U", SessaoUsuario->UsuarioID()}})
            > 0;
        if (aguarda && caixaAberto)
            mensagens().answer(false);
        mensagens().clear();
        EXPECT_FALSE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")));
        EXPECT_EQ(Textos(mensagens()).contains(QStringLiteral("não aguarda caixa")), !aguarda)
            << Textos(mensagens()).toStdString();
    }

    // The NF-e's keys that send: the list's "Alterar | F3" opens the wizard on what may still be
    // sent or closed; there a draft is changed, anything else is only looked at, its
    // "F3 | Transmitir" offered as the situation says; and the send itself refuses, leaving the
    // row as it was, what may not be sent.
    if (QLatin1String(c.tipoNF) == u"NFE") {
        const bool envia = r.Transmitivel || r.AguardaFechamento;
        const QString recusa = TFrmNotaFiscal::RecusaAlterar(dm.DBConexao, v);
        EXPECT_EQ(recusa.isEmpty(), envia) << "Alterar | F3";
        // Its refusal says what the row is: "transmitted" only of an NF-e the authority
        // authorised, else what the situation is.
        if (!envia) {
            const bool autorizada = r.Documento == TSituacaoVenda::TDocumento::Autorizado;
            EXPECT_EQ(recusa.contains(QStringLiteral("Transmitida")), autorizada) << recusa.toStdString();
            if (!autorizada && !r.Encerrada) {
                EXPECT_TRUE(recusa.contains(QString::fromUtf8(r.Descricao))) << recusa.toStdString();
            }
        }
        {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.AbrirNFe(v);
            EXPECT_EQ(assistente.SomenteLeitura().isEmpty(), c.situacao == S::Rascunho);
            if (!assistente.SomenteLeitura().isEmpty())
                EXPECT_EQ(assistente.PodeTransmitir(), envia) << "F3 | Transmitir";
        }
        if (!envia) {
            const QString colunas = QStringLiteral("SELECT COALESCE(STATUS, '') || '|' || COALESCE(NFE_SITUACAOCODIGO, '') "
                                                   "|| '|' || COALESCE(NUMERO_NOTAFISCAL, 0) FROM VENDAS WHERE CODIGO = :V");
            const QString antes = valor(colunas, {{"V", v}});
            const int pedidosAutoridade = autoridade->pedidosAtendidos();
            TTransmissaoNFe transmissao(dm, modulo(), v);
            transmissao.VerificarInternet = [] { return true; };
            mensagens().clear();
            EXPECT_NE(transmissao.Executar(), TFimTransmissao::Concluida);
            EXPECT_FALSE(Textos(mensagens()).isEmpty());
            EXPECT_EQ(valor(colunas, {{"V", v}}), antes);
            EXPECT_EQ(autoridade->pedidosAtendidos(), pedidosAutoridade);
        }
    }

    // Last, as the counter posts what waits when it is shown. The order: listed by the counter's
    // F12 and imported there and into a new NF-e only while no sale holds it.
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :C AND ") +
                                  TFrmPDVLogica::ConfigPedidoProcurar().Filtro);
        q.param(QStringLiteral("C")).setInteger(Pedido);
        q.open();
        EXPECT_EQ(q.field(0).asInteger() == 1, !r.SeguraPedido) << "F12 lista o pedido";
    }
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.NovaNFe();
        mensagens().clear();
        EXPECT_EQ(assistente.ImportarPedido(Pedido), !r.SeguraPedido) << Textos(mensagens()).toStdString();
        if (r.SeguraPedido && !r.Vigente)
            EXPECT_TRUE(nomeiaQuemSegura(Textos(mensagens()), c, r)) << Textos(mensagens()).toStdString();
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = :P"), {{"P", Pedido}}),
              r.SeguraPedido ? 1 : 2);
    // The draft the wizard wrote goes, so that the counter meets the order as the row leaves it.
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO IN (SELECT CODIGO FROM VENDAS WHERE ID_PEDIDO = :P "
                            "AND CODIGO <> :V)"),
             {{"P", Pedido}, {"V", v}});
    executar(QStringLiteral("DELETE FROM VENDAS WHERE ID_PEDIDO = :P AND CODIGO <> :V"), {{"P", Pedido}, {"V", v}});
    abrirBalcao(true);
    balcao->Dialogos.PedidoProcurar = [] { return Pedido; };
    // The order's summary is asked about unless a sale out of force holds the order (refused
    // first); a sale in force is refused after it.
    if (!r.SeguraPedido || r.Vigente)
        mensagens().answer(true);
    mensagens().clear();
    EXPECT_EQ(balcao->ImportarPedido(), !r.SeguraPedido) << "F12 importa o pedido";
    if (r.SeguraPedido && !r.Vigente)
        EXPECT_TRUE(nomeiaQuemSegura(Textos(mensagens()), c, r)) << Textos(mensagens()).toStdString();

    // The NFC-e lists' resend, the counter's and the office's, with the authority out of reach:
    // refused for what the situation says is not to be sent, else gone on to the send (here
    // stopped by the missing file or the missing connection, or the query of a sale given up).
    if (QLatin1String(c.tipoNF) != u"NFE") {
        autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
        for (const TListaNFCe lista : {TListaNFCe::Caixa, TListaNFCe::Escritorio}) {
            const std::optional<TVendaNFCe> linha = TVendaNFCe::Ler(v);
            ASSERT_TRUE(linha);
            mensagens().clear();
            try {
                EXPECT_FALSE(TOperacoesNFCe(modulo(), lista).Reenviar(*linha));
            } catch (const std::exception&) {
                // A failure on the way to the authority: the key did go on to send.
            }
            const QString t = Textos(mensagens());
            const bool recusado = t.contains(QStringLiteral("já foi enviado para a SEFAZ"))
                                  || t.contains(QStringLiteral("não pode ser reenviado"))
                                  || t.contains(QStringLiteral("não há o que reenviar"))
                                  || t.contains(QStringLiteral("e não aceita envio do documento fiscal"))
                                  || t.contains(QStringLiteral("não pela lista"));
            EXPECT_EQ(recusado, !r.Transmitivel) << t.toStdString();
        }
        autoridade->restabelecer();
    }

    // The order list's "Cancelar", confirmed: refused while a sale holds the order, which it names
    // as its situation says, in force or not (the row, or else the counter's sale just opened).
    // The user is granted that key on the order list, as the office grants it.
    {
        if (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPedidoVendas'")) == 0)
            executar(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA) VALUES "
                                    "('FrmPedidoVendas', 'Pedido de Vendas', 'Vendas')"));
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 7"));
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, "
                                "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR, "
                                "PERMISSAO_IMPRIMIR) SELECT 7, IDFORMULARIO, 1, 'SIM', 'NAO', 'NAO', 'SIM', 'NAO' "
                                "FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPedidoVendas'"));
        // The user exists, as every user the login lets in does.
        if (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = 7")) == 0)
            inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("OPERADOR"), 1);
        usuario.EncerrarSessao();
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        TFrmPedidoVendasLogica pedidos(dm);
        pedidos.Inicio = QStringLiteral("01/01/2000");
        pedidos.Fim = QStringLiteral("31/12/2099");
        ASSERT_TRUE(pedidos.PesquisarPedidos());
        for (int i = 0; i < pedidos.Linhas().size(); ++i)
            if (pedidos.Linhas().at(i).CODIGO == Pedido)
                pedidos.Selecionar(i);
        ASSERT_EQ(pedidos.PedidoSelecionado(), Pedido);
        mensagens().clear();
        mensagens().answer(true);
        EXPECT_FALSE(pedidos.Cancelar());
        const QString recusa = Textos(mensagens());
        if (r.SeguraPedido) {
            EXPECT_TRUE(nomeiaQuemSegura(recusa, c, r)) << recusa.toStdString();
        } else {
            EXPECT_TRUE(recusa.contains(QStringLiteral("Pedido %1 já está em uma venda aberta.").arg(Pedido)))
                << recusa.toStdString();
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", Pedido}}),
                  QStringLiteral("ABERTO"));
    }
}

INSTANTIATE_TEST_SUITE_P(Situacoes, VendaUmaSituacaoLeitores, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<CasoSituacao>& p) { return std::string(p.param.nome); });

// The program's table and the database's are one: the same situations with the same answers, and
// every situation has a case above.
class VendaUmaSituacaoTabela : public TodaVendaContada
{
};

TEST_F(VendaUmaSituacaoTabela, ATabelaDoProgramaEADoBancoSaoAMesma)
{
    const auto sim = [](bool b) { return b ? QStringLiteral("SIM") : QStringLiteral("NAO"); };
    const auto documento = [](TSituacaoVenda::TDocumento d) {
        switch (d) {
        case TSituacaoVenda::TDocumento::Autorizado:
            return QStringLiteral("AUTORIZADO");
        case TSituacaoVenda::TDocumento::Contingencia:
            return QStringLiteral("CONTINGENCIA");
        case TSituacaoVenda::TDocumento::Denegado:
            return QStringLiteral("DENEGADO");
        case TSituacaoVenda::TDocumento::Cancelado:
            return QStringLiteral("CANCELADO");
        case TSituacaoVenda::TDocumento::Nenhum:
            break;
        }
        return QStringLiteral("NENHUM");
    };
    QStringList programa;
    int ordem = 0;
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela()) {
        EXPECT_EQ(static_cast<int>(r.Situacao), ordem) << r.Codigo;
        EXPECT_EQ(&TSituacaoVenda::Respostas(r.Situacao), &r);
        programa << QStringList{QString::number(++ordem), QString::fromLatin1(r.Codigo), sim(r.SeguraPedido),
                                sim(r.Vigente), documento(r.Documento), sim(r.Transmitivel), sim(r.AguardaFechamento),
                                sim(r.AguardaCaixa), sim(r.AguardaEstorno), sim(r.Encerrada),
                                QString::fromUtf8(r.Descricao)}
                        .join(u'|');
    }
    Query q(dm.DBConexao, QStringLiteral("SELECT ORDEM, SITUACAO, SEGURA_PEDIDO, VIGENTE, DOCUMENTO, TRANSMITIVEL, "
                                         "AGUARDA_FECHAMENTO, AGUARDA_CAIXA, AGUARDA_ESTORNO, ENCERRADA, DESCRICAO FROM "
                                         "VENDAS_SITUACOES ORDER BY ORDEM"));
    QStringList banco;
    for (q.open(); !q.eof(); q.next()) {
        QStringList linha;
        for (int i = 0; i < 11; ++i)
            linha << q.field(i).asString().trimmed();
        banco << linha.join(u'|');
    }
    EXPECT_EQ(banco, programa);

    QList<S> cobertas;
    for (const CasoSituacao& c : kCasos)
        if (!cobertas.contains(c.situacao))
            cobertas << c.situacao;
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela())
        EXPECT_TRUE(cobertas.contains(r.Situacao)) << r.Codigo;
}

// An NFC-e sold off-line at the counter, 10,00 in cash and the rest on two store-credit
// instalments, its register closed since; the office sends it with no register open and the
// authority denies it. The denial cancels its instalments at once and its cash refund waits for a
// register: meanwhile the customer register's "A Receber" and "Saldo a Receber" and the
// dashboard's receivables count none of them, as they count none of its total. The next opening
// hands the refund back once, and the figures stay.
class VendaUmaSituacaoEstorno : public TodaVendaContada
{
protected:
    struct TFigurasCliente
    {
        Currency VendaMes;
        Currency ReceberMes;
        Currency Receber;
        Currency Saldo;
    };
    TFigurasCliente figurasCliente()
    {
        TFigurasCliente f;
        TdmDashboard dados(dm.DBConexao);
        std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
        painel->AtualizarGrafico();
        f.VendaMes = painel->DadosCards().VendaAtual;
        f.ReceberMes = painel->DadosFinanceiros().RestanteReceber;
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        f.Receber = clientes.Totais().Receber;
        f.Saldo = clientes.Totais().Saldo;
        return f;
    }
};

TEST_F(VendaUmaSituacaoEstorno, DenegadaComEstornoAguardandoNaoContaNenhumaParcela)
{
    relogio.set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    montarLojaDoMes();
    abrirBalcao(true);
    balcao->Dialogos.Pagamento = [this](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
        TFrmPgtoPDVLogica pg(dm);
        Currency dinheiro(10);
        pg.Dialogos.Recebimento = [&dinheiro](const QString&, bool, const QString&, Currency receber) {
            const Currency r = dinheiro > Currency() ? dinheiro : receber;
            dinheiro = Currency();
            return std::optional<Currency>(r);
        };
        pg.Dialogos.Parcelas = [this](Currency valor, int id) {
            TFrmGeraParcelasPDVLogica d(dm);
            d.FValorReceber = valor;
            d.FIDVenda = id;
            d.AoExibir();
            d.DefinirCliente(cliente());
            d.DefinirFormaPagto(formaDuasParcelas);
            d.GerarParcelas();
            EXPECT_TRUE(d.Gravar());
            d.AoFechar();
            return d.NomeFormaPagto();
        };
        pg.Carregar(idVenda);
        pg.ReceberDinheiro();
        pg.ReceberParcelado();
        pg.ConcluirPagamento();
        EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
        return TFrmPDVLogica::PagamentoDe(pg);
    };
    autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    balcao->NovaVenda();
    balcao->AlterarTexto(QStringLiteral("2"));
    ASSERT_TRUE(balcao->InformarQuantidade());
    balcao->AlterarTexto(QStringLiteral("A1"));
    ASSERT_TRUE(balcao->AdicionarItem());
    const int v = balcao->VendaID();
    ASSERT_TRUE(balcao->ConcluirVenda()) << erros.join(u'|').toStdString();
    autoridade->restabelecer();
    balcao.reset();
    servicoBalcao.reset();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
    const QString parcelas =
        QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND COALESCE(QUITADO, 'NAO') = 'NAO'");
    ASSERT_EQ(valorInteiro(parcelas, {{"V", v}}), 2);
    // Counted while in force: 21,00 sold, 11,00 owed (5,50 due this month).
    TFigurasCliente antes = figurasCliente();
    EXPECT_EQ(antes.VendaMes, Currency(21));
    EXPECT_EQ(antes.ReceberMes, Currency::fromScaled(550, 2));
    EXPECT_EQ(antes.Saldo, Currency(11));

    mensagens().answer(true); // "Confirma o fechamento do caixa...?"
    ASSERT_GT(FecharCaixaDoOperador(dm), 0);
    // The office sends it later that day.
    relogio.set(QDateTime(QDate(2026, 3, 1), QTime(15, 0)));
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    QString recusa;
    try {
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Reenviar(*TVendaNFCe::Ler(v)));
    } catch (const std::exception& e) {
        // The authority's refusal is told as the engine's message.
        recusa = QString::fromUtf8(e.what());
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"))
        << Textos(mensagens()).toStdString() << " / " << recusa.toStdString() << " / " << erros.join(u'|').toStdString();
    ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}), 1);
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), S::DenegadaEstornoAguardando);
    // The refund waits for the cash only: the denial cancelled its open instalments at once, and
    // no figure counts them.
    EXPECT_EQ(valorInteiro(parcelas, {{"V", v}}), 0);
    const TFigurasCliente esperando = figurasCliente();
    EXPECT_EQ(esperando.VendaMes, Currency());
    EXPECT_EQ(esperando.ReceberMes, Currency());
    EXPECT_EQ(esperando.Receber, Currency());
    EXPECT_EQ(esperando.Saldo, Currency());

    // The next opening of the user's register hands it back, once; the figures stay.
    executar(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                            "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, 'CAIXA-01', 'ABERTO', :D, '10:00:00', 0)"),
             {{"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}});
    const TVendasAguardandoCaixa::TBalanco balanco = TVendasAguardandoCaixa(dm).LancarDoUsuario(7, caixaDaEmpresa(1));
    EXPECT_EQ(balanco.Estornadas, QList<int>{v});
    EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarDoUsuario(7, caixaDaEmpresa(1)).Estornadas.isEmpty());
    EXPECT_EQ(valorInteiro(parcelas, {{"V", v}}), 0);
    const TFigurasCliente depois = figurasCliente();
    EXPECT_EQ(depois.ReceberMes, Currency());
    EXPECT_EQ(depois.Saldo, Currency());
}

// A database as versions up to 073 left it, brought up by the start's upgrade: two contingency
// NF-e denied after their closing and left 'FECHADO' (one whose 21,00 in cash reached a register
// closed since, one whose cash still waited for a register), and an NF-e draft with no status.
// After the upgrade the user's register opening posts nothing for the denials and hands the
// posted cash back once (nothing for the one whose cash never reached a register); a second opening does nothing; the draft is transmitted and closed.
class VendaUmaSituacaoAtualizacao : public TodaVendaContada
{
};

TEST_F(VendaUmaSituacaoAtualizacao, AberturaNaoLancaADenegadaOEstornoSaiUmaVezEORascunhoConclui)
{
    relogio.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    montarLojaDoMes();
    // The register that took the first denial's cash, closed since.
    const int fechado = valorInteiro(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, "
                                                    "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, "
                                                    "'CAIXA-02', 'ABERTO', :D, '08:00:00', 0) RETURNING ID"),
                                     {{"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}});
    const auto denegada = [&](const char* codigo, const char* protocolo) {
        const QVariant hoje = QVariant::fromValue(TDateTime::fromDate(relogio.now().date()));
        return inserir(QStringLiteral("VENDAS"),
                       {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                        {QStringLiteral("MODELO"), QStringLiteral("55")}, {QStringLiteral("CUPOM"), QStringLiteral("NAO")},
                        {QStringLiteral("STATUS"), QStringLiteral("FECHADO")}, {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")},
                        {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")},
                        {QStringLiteral("NFE_SITUACAOCODIGO"), QString::fromLatin1(codigo)},
                        {QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), QString::fromLatin1(protocolo)},
                        {QStringLiteral("ID_CLIENTE"), cliente()}, {QStringLiteral("ID_USUARIO"), 7},
                        {QStringLiteral("ID_CAIXA"), fechado}, {QStringLiteral("ID_FORMAPAGTO"), formaDinheiro()},
                        {QStringLiteral("TOTAL_NF"), moeda("21")}, {QStringLiteral("EMISSAO"), hoje},
                        {QStringLiteral("DATA_ENTRADASAIDA"), hoje}},
                       QStringLiteral("CODIGO"))
            .toInt();
    };
    const int postada = denegada("110", "135260000000201");
    const int esperando = denegada("7", "135260000000202");
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_VENDA, VLR_CREDITO, VLR_DEBITO, ID_CAIXA, EMPRESA, ESPECIE, "
                            "DC, TIPO_MOVIMENTO) VALUES (:V, 21, 0, :C, 1, 'DINHEIRO', 'CREDITO', 'VENDA')"),
             {{"V", postada}, {"C", fechado}});
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"), {{"C", fechado}});
    const int rascunho = nfeNoAssistente({{"A1", "1"}});
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = NULL WHERE CODIGO = :V"), {{"V", rascunho}});
    executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '079' WHERE ATIVO = 'SIM'"));

    TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
    EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
              QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
    // A refund waits only for the money a register took: the denial whose cash waited has none.
    for (const int v : {postada, esperando}) {
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}),
                  v == postada ? 1 : 0);
    }
    EXPECT_EQ(coluna(rascunho, "STATUS"), QStringLiteral("ABERTO"));

    // The sale's cash: taken in by register `fechado`, handed back by register `aberto`, movements.
    const QString movimentos = QStringLiteral("SELECT CAST(SUM(IIF(ID_CAIXA = :F, VLR_CREDITO, 0)) AS INTEGER) || '/' || "
                                              "CAST(SUM(IIF(ID_CAIXA <> :F, VLR_DEBITO, 0)) AS INTEGER) || '/' || "
                                              "COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ESPECIE = 'DINHEIRO'");
    const int aberto = caixa();
    const TVendasAguardandoCaixa::TBalanco abertura = TVendasAguardandoCaixa(dm).LancarDoUsuario(7, aberto);
    QList<int> estornadas = abertura.Estornadas;
    std::sort(estornadas.begin(), estornadas.end());
    EXPECT_EQ(estornadas, QList<int>{postada});
    QList<int> lancadas = abertura.Lancadas;
    std::sort(lancadas.begin(), lancadas.end());
    EXPECT_EQ(lancadas, estornadas) << "nothing but the refunds posted";
    // The denial whose cash waited posts nothing; the cash a closed register counted comes back once.
    EXPECT_EQ(valor(movimentos, {{"V", esperando}, {"F", fechado}}), QString());
    EXPECT_EQ(valor(movimentos, {{"V", postada}, {"F", fechado}}), QStringLiteral("21/21/2"));
    const TVendasAguardandoCaixa::TBalanco segunda = TVendasAguardandoCaixa(dm).LancarDoUsuario(7, aberto);
    EXPECT_TRUE(segunda.Lancadas.isEmpty());
    EXPECT_EQ(valor(movimentos, {{"V", postada}, {"F", fechado}}), QStringLiteral("21/21/2"));

    // The draft is the draft it always was: transmitted and closed.
    EXPECT_EQ(transmitirNFe(rascunho), QString());
    EXPECT_EQ(coluna(rascunho, "STATUS"), QStringLiteral("FECHADO"));
}

} // namespace
