// Every list and view shows the sale's situation, for every situation a sale row can be in (as the
// program writes it and as older versions left it): the counter's list of issued sales lists each
// sale the cashier is told to look for there, with its situation's words in "Situação", and never
// the sale still open on the screen; the shipping labels' IMPRESSO and the cash book's STATUS_NFE
// read the situation's document; the NF-e wizard opens a row to be changed only while it is a
// draft, and otherwise says why in the situation's words; the voiding's check names each sale
// that carries a number by the same words.

#include <memory>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

#include "core/TSessaoUsuario.h"
#include "core/TSituacaoVenda.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/manutencao/TFrmManutencaoNFCePDV.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "platform/db/QueryModel.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

namespace {

using S = TSituacaoVenda::TSituacao;

enum class Lista {
    Fora,     // in neither of the counter's lists
    Listada,  // listed by the counter's list of its kind (NFC-e/SAT, or non-fiscal)
    Oculta,   // of the list's kind, not listed
};

// A sale row as a writer leaves it (NULL columns are null pointers), and what each reader shows.
struct CasoLista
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
    S situacao;
    Lista lista;           // the counter's list
    const char* impresso;  // VIEW_NOTAFISCAL.IMPRESSO
    const char* statusNfe; // VIEW_VENDAS.STATUS_NFE
    bool editavel;         // an NF-e the wizard opens to be changed
};

void PrintTo(const CasoLista& c, std::ostream* os)
{
    *os << c.nome;
}

const char* const Prot = "135260000000101";
const char* const Deneg = "135260000000202";

const CasoLista kCasos[] = {
    // NF-e: the wizard's rows.
    {"nfe_rascunho", "NFE", "ABERTO", "SAIDA", "NAO", "1", nullptr, nullptr, false, S::Rascunho, Lista::Fora, "NAO",
     "PENDENTE", true},
    {"nfe_rascunho_sem_status_de_versao_antiga", "NFE", nullptr, "SAIDA", nullptr, "1", nullptr, nullptr, false,
     S::Rascunho, Lista::Fora, "NAO", "PENDENTE", true},
    {"nfe_rascunho_reaberto_nao_de_versao_antiga", "NFE", "NAO", "SAIDA", "NAO", "1", nullptr, nullptr, false,
     S::Rascunho, Lista::Fora, "NAO", "PENDENTE", true},
    // A draft known as denied only by its denial's protocol: the database refuses its payment rows,
    // so the wizard never opens it to be changed.
    {"nfe_rascunho_denegado_so_pelo_protocolo", "NFE", "ABERTO", "SAIDA", "NAO", "1", nullptr, Deneg, false,
     S::Denegada, Lista::Fora, "NAO", "DENEGADA", false},
    {"nfe_autorizada_a_fechar", "NFE", "TRANSMITIDO", "SAIDA", "SIM", "100", Prot, nullptr, false,
     S::NFeAutorizadaAFechar, Lista::Fora, "SIM", "AUTORIZADA", false},
    {"nfe_contingencia_a_fechar", "NFE", "CONTIGENCIA", "SAIDA", "NAO", "7", nullptr, nullptr, false,
     S::NFeContingenciaAFechar, Lista::Fora, "SIM", "CONTINGENCIA", false},
    {"nfe_fechada", "NFE", "FECHADO", "SAIDA", "SIM", "100", Prot, nullptr, false, S::NFeFechada, Lista::Fora, "SIM",
     "AUTORIZADA", false},
    {"nfe_fechada_em_contingencia", "NFE", "FECHADO", "SAIDA", "NAO", "7", nullptr, nullptr, false,
     S::NFeFechadaContingencia, Lista::Fora, "SIM", "CONTINGENCIA", false},
    {"nfe_fechada_sem_protocolo_por_versao_antiga", "NFE", "FECHADO", "SAIDA", "NAO", "1", nullptr, nullptr, false,
     S::NFeFechadaSemProtocolo, Lista::Fora, "SIM", "PENDENTE", false},
    {"nfe_denegada_deixada_fechada_por_versao_antiga", "NFE", "FECHADO", "SAIDA", "SIM", "302", nullptr, Deneg, false,
     S::Denegada, Lista::Fora, "NAO", "DENEGADA", false},
    {"nfe_cancelada_depois_de_autorizada", "NFE", "CANCELADO", "CANCELADO", "SIM", "135", Prot, nullptr, false,
     S::CanceladaAutorizada, Lista::Fora, "NAO", "CANCELADA", false},
    {"nfe_cancelada_fora_de_prazo_so_pelo_codigo", "NFE", "FECHADO", "SAIDA", "SIM", "151", Prot, nullptr, false,
     S::CanceladaAutorizada, Lista::Fora, "NAO", "CANCELADA", false},
    {"nfe_cancelada_estorno_aguardando", "NFE", "CANCELADO", "CANCELADO", "SIM", "3", Prot, nullptr, true,
     S::CanceladaAutorizadaEstornoAguardando, Lista::Fora, "NAO", "CANCELADA", false},
    {"nfe_numero_inutilizado", "NFE", nullptr, nullptr, nullptr, "5", nullptr, nullptr, false, S::Inutilizada,
     Lista::Fora, "NAO", "INUTILIZADA", false},
    {"nfe_marca_sim_de_versao_antiga", "NFE", "SIM", "SAIDA", "NAO", "1", nullptr, nullptr, false, S::Outra,
     Lista::Fora, "NAO", "PENDENTE", false},
    // NFC-e, SAT and non-fiscal sales: the counter's rows.
    {"nfce_autorizada", "NFCE", "TRANSMITIDO", "SAIDA", "SIM", "100", Prot, nullptr, false, S::NFCeAutorizada,
     Lista::Listada, "SIM", "AUTORIZADA", false},
    {"sat_autorizado", "SAT", "TRANSMITIDO", "SAIDA", "SIM", "100", Prot, nullptr, false, S::NFCeAutorizada,
     Lista::Listada, "SIM", "AUTORIZADA", false},
    {"nfce_off_line", "NFCE", "CONTIGENCIA", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false, S::NFCeContingencia,
     Lista::Listada, "SIM", "CONTINGENCIA", false},
    // Given up at the counter, its outcome still to be asked: the cashier is sent to the list.
    {"nfce_desistida_aguardando_sefaz", "NFCE", "AGUARDANDO_SEFAZ", "SAIDA", nullptr, "G", nullptr, nullptr, false,
     S::AguardandoSefaz, Lista::Listada, "NAO", "PENDENTE", false},
    {"nfce_desistida_aguardando_sefaz_marcada_nao", "NFCE", "AGUARDANDO_SEFAZ", "SAIDA", "NAO", "G", nullptr, nullptr,
     false, S::AguardandoSefaz, Lista::Listada, "NAO", "PENDENTE", false},
    // A denial clears the sent mark; the sale stays on the list.
    {"nfce_denegada", "NFCE", "DENEGADO", "SAIDA", nullptr, "110", nullptr, Deneg, false, S::Denegada, Lista::Listada,
     "NAO", "DENEGADA", false},
    {"nfce_denegada_estorno_aguardando", "NFCE", "DENEGADO", "SAIDA", "", "301", nullptr, Deneg, true,
     S::DenegadaEstornoAguardando, Lista::Listada, "NAO", "DENEGADA", false},
    {"nfce_cancelada_depois_de_autorizada", "NFCE", "CANCELADO", "CANCELADO", "SIM", "135", Prot, nullptr, false,
     S::CanceladaAutorizada, Lista::Listada, "NAO", "CANCELADA", false},
    {"nfce_cancelada_na_sefaz_estorno_aguardando", "NFCE", "CANCELADO", "CANCELADO", "SIM", "3", Prot, nullptr, true,
     S::CanceladaAutorizadaEstornoAguardando, Lista::Listada, "NAO", "CANCELADA", false},
    {"nao_fiscal_concluida", "PDV", "FATURADO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Faturada,
     Lista::Listada, "SIM", "NAO FISCAL", false},
    {"nao_fiscal_cancelada", "PDV", "CANCELADO", "CANCELADO", "NAO", "A", nullptr, nullptr, false, S::Cancelada,
     Lista::Listada, "NAO", "CANCELADA", false},
    {"nao_fiscal_cancelada_estorno_aguardando", "PDV", "CANCELADO", "CANCELADO", "NAO", "A", nullptr, nullptr, true,
     S::CanceladaEstornoAguardando, Lista::Listada, "NAO", "CANCELADA", false},
    // The sale on the screen is never listed.
    {"nfce_aberta_no_balcao", "NFCE", "ABERTO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Aberta, Lista::Oculta,
     "NAO", "PENDENTE", false},
    {"nao_fiscal_aberta_no_balcao", "PDV", "ABERTO", "SAIDA", "NAO", "A", nullptr, nullptr, false, S::Aberta,
     Lista::Oculta, "NAO", "NAO FISCAL", false},
    {"nfce_numero_inutilizado", "NFCE", nullptr, nullptr, nullptr, "I", nullptr, nullptr, false, S::Inutilizada,
     Lista::Oculta, "NAO", "INUTILIZADA", false},
    // Marks older versions left: listed as before when something was sent (an NFC-e sent and never
    // answered reads as such, and only a query's answer is recorded on it).
    {"nfce_marca_sim_de_versao_antiga", "NFCE", "SIM", "SAIDA", "SIM", "539", nullptr, nullptr, false, S::Outra,
     Lista::Listada, "NAO", "PENDENTE", false},
    {"nfce_nao_offline_de_versao_antiga", "NFCE", "NAO", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false,
     S::NFCeEnviadaSemResposta, Lista::Listada, "NAO", "PENDENTE", false},
    {"nfce_nao_nunca_enviada_de_versao_antiga", "NFCE", "NAO", "SAIDA", nullptr, "0", nullptr, nullptr, false,
     S::Outra, Lista::Oculta, "NAO", "PENDENTE", false},
};

class UmaConversaSefazSituacao : public TodaVendaContada, public testing::WithParamInterface<CasoLista>
{
protected:
    void SetUp() override
    {
        relogio.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        montarLojaDoMes();
        caixa = caixaDaEmpresa(1);
        usuario = SessaoUsuario->UsuarioID();
    }

    // The row as its writer leaves it, number 77 of series 1, on this operator's open register.
    int gravar(const CasoLista& c)
    {
        const auto texto = [](const char* t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
        const bool nfe = QLatin1String(c.tipoNF) == u"NFE";
        const QVariant hoje = QVariant::fromValue(TDateTime::fromDate(relogio.now().date()));
        const int v = inserir(QStringLiteral("VENDAS"),
                              {{QStringLiteral("EMPRESA"), 1},
                               {QStringLiteral("TIPO_NF"), texto(c.tipoNF)},
                               {QStringLiteral("MODELO"), nfe ? QStringLiteral("55") : QStringLiteral("65")},
                               {QStringLiteral("SERIE"), QStringLiteral("1")},
                               {QStringLiteral("STATUS"), texto(c.status)},
                               {QStringLiteral("OPERACAO"), texto(c.operacao)},
                               {QStringLiteral("NFE_TRANSMITIDO"), texto(c.transmitido)},
                               {QStringLiteral("NFE_SITUACAOCODIGO"), texto(c.codigo)},
                               {QStringLiteral("NFE_PROTOCOLOUSO"), texto(c.protocoloUso)},
                               {QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), texto(c.protocoloDenegacao)},
                               {QStringLiteral("NUMERO_NOTAFISCAL"), 77},
                               {QStringLiteral("ID_CLIENTE"), cliente()},
                               {QStringLiteral("ID_USUARIO"), usuario},
                               {QStringLiteral("ID_CAIXA"), caixa},
                               {QStringLiteral("NOME_TERMINAL"), QStringLiteral("CAIXA-01")},
                               {QStringLiteral("ID_FORMAPAGTO"), formaDinheiro()},
                               {QStringLiteral("TOTAL_NF"), moeda("50")},
                               {QStringLiteral("EMISSAO"), hoje},
                               {QStringLiteral("DATA_ENTRADASAIDA"), hoje}},
                              QStringLiteral("CODIGO"))
                          .toInt();
        if (c.estornoAguardando)
            executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) "
                                    "VALUES (:V, 1, :U, CURRENT_TIMESTAMP)"),
                     {{"V", v}, {"U", usuario}});
        return v;
    }

    int caixa = 0;
    int usuario = 0;
};

TEST_P(UmaConversaSefazSituacao, CadaListaMostraASituacao)
{
    const CasoLista& c = GetParam();
    const int v = gravar(c);
    const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(c.situacao);
    const QString descricao = QString::fromUtf8(r.Descricao);
    // The row is in the situation the case names, as the program and the database read it.
    ASSERT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), c.situacao);
    ASSERT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}}),
              QString::fromLatin1(r.Codigo));

    // The views.
    EXPECT_EQ(valor(QStringLiteral("SELECT IMPRESSO FROM VIEW_NOTAFISCAL WHERE CODIGO = :V"), {{"V", v}}),
              QString::fromLatin1(c.impresso));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS_NFE FROM VIEW_VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              QString::fromLatin1(c.statusNfe));

    // The counter's lists (Shift+I), fiscal and non-fiscal, as the sale screen opens them.
    for (const bool fiscal : {true, false}) {
        SCOPED_TRACE(fiscal ? "lista NFC-e" : "lista PDV");
        TFrmManutencaoNFCePDV lista({fiscal, QStringLiteral("NFCE"), caixa, {}});
        lista.FormCreate();
        lista.Abrir();
        int linha = -1;
        for (int l = 0; l < lista.NFe().rowCount(); ++l)
            if (lista.NFe().field(l, QStringLiteral("CODIGO")).asInteger() == v)
                linha = l;
        const bool doTipo = (QLatin1String(c.tipoNF) == u"PDV") != fiscal && c.lista != Lista::Fora;
        EXPECT_EQ(linha >= 0, doTipo && c.lista == Lista::Listada);
        if (linha < 0)
            continue;
        const int coluna = lista.NFe().columnIndex(QStringLiteral("SITUACAO_DESCRICAO"));
        ASSERT_GE(coluna, 0);
        EXPECT_EQ(lista.NFe().field(linha, QStringLiteral("SITUACAO_DESCRICAO")).asString(), descricao);
        EXPECT_EQ(lista.NFe().headerData(coluna, Qt::Horizontal).toString(), QStringLiteral("Situação"));
        EXPECT_FALSE(lista.JvDBGrid1->isColumnHidden(coluna));
    }

    // The NF-e wizard: changed only as a draft, else looked at with the situation's words.
    if (QLatin1String(c.tipoNF) == u"NFE") {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        EXPECT_EQ(assistente.SomenteLeitura().isEmpty(), c.editavel) << assistente.SomenteLeitura().toStdString();
        if (!c.editavel) {
            EXPECT_TRUE(assistente.SomenteLeitura().contains(QStringLiteral("A NF-e 77 ")))
                << assistente.SomenteLeitura().toStdString();
            EXPECT_TRUE(assistente.SomenteLeitura().contains(QStringLiteral("\"%1\"").arg(descricao)))
                << assistente.SomenteLeitura().toStdString();
        }
    }

    // The voiding's check of number 77: each sale carrying it named by its situation's words; a
    // voided number's own record is no sale.
    const QString emUso = TRegistroInutilizacaoNFCe::NumerosEmUso(1, QLatin1String(c.tipoNF) == u"NFE" ? 55 : 65, 1,
                                                                  77, 77);
    EXPECT_EQ(emUso.isEmpty(), c.situacao == S::Inutilizada) << emUso.toStdString();
    if (!emUso.isEmpty())
        EXPECT_TRUE(emUso.contains(QStringLiteral("Venda: %1 | Data: 10/03/2026 | Situação: %2").arg(v).arg(descricao)))
            << emUso.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Situacoes, UmaConversaSefazSituacao, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<CasoLista>& info) { return std::string(info.param.nome); });

class UmaConversaSefazSituacaoInutilizados : public UmaConversaSefazSituacao
{
};

// The records both voidings write (the NFC-e lists' and the NF-e list's) read as voided numbers:
// no sale, kept off the counter's list, "INUTILIZADA" in the views, and free for the voiding's
// check of a later range over them.
TEST_F(UmaConversaSefazSituacaoInutilizados, OsRegistrosDasInutilizacoesLeemComoNumerosInutilizados)
{
    TRegistroInutilizacaoNFCe::RegistrarInutilizacao(1, 1, 90, 91);
    RegrasEventosNFe::RegistrarInutilizacao(dm.DBConexao, 1, 1, 95, 95);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(X, ' ') FROM (SELECT TRIM(V.MODELO) || ':' || V.NUMERO_NOTAFISCAL || ':' "
                                   "|| S.SITUACAO || ':' || W.STATUS_NFE AS X FROM VENDAS V "
                                   "JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO "
                                   "JOIN VIEW_VENDAS W ON W.CODIGO = V.CODIGO "
                                   "WHERE V.NUMERO_NOTAFISCAL IN (90, 91, 95) ORDER BY V.NUMERO_NOTAFISCAL)")),
              QStringLiteral("65:90:INUTILIZADA:INUTILIZADA 65:91:INUTILIZADA:INUTILIZADA 55:95:INUTILIZADA:INUTILIZADA"));
    EXPECT_EQ(TRegistroInutilizacaoNFCe::NumerosEmUso(1, 65, 1, 90, 91), QString());
    EXPECT_EQ(TRegistroInutilizacaoNFCe::NumerosEmUso(1, 55, 1, 95, 95), QString());
    // Even on this register and user, a voided number is no sale of the counter's list.
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, ID_USUARIO = :U WHERE NUMERO_NOTAFISCAL IN (90, 91)"),
             {{"C", caixa}, {"U", usuario}});
    TFrmManutencaoNFCePDV lista({true, QStringLiteral("NFCE"), caixa, {}});
    lista.FormCreate();
    lista.Abrir();
    EXPECT_EQ(lista.NFe().rowCount(), 0);
}

// Every situation of the table is a case above, so that a situation added later is shown too.
TEST(UmaConversaSefazSituacaoTabela, CadaSituacaoTemUmCaso)
{
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela()) {
        bool achada = false;
        for (const CasoLista& c : kCasos)
            achada = achada || c.situacao == r.Situacao;
        EXPECT_TRUE(achada) << r.Codigo;
    }
}

} // namespace
