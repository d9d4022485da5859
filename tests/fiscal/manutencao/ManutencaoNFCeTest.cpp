// The NFC-e lists' logic on a test database: the office list's statement (columns, tabs, searches,
// sorting), the cancelled sale's effects written once and whole, and the record of voided numbers.

#include <stdexcept>

#include <gtest/gtest.h>

#include <QMap>

#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestCatalogo.h"
#include "tests/support/TestServer.h"

namespace {

class ManutencaoNFCe : public TestCatalogo
{
protected:
    // A VENDAS row with its fiscal columns ('TRANSMITIDO' unless a status and NFE_TRANSMITIDO are given).
    void venda(int codigo, const QString& tipo, int numero, const char* emissao, const char* saida, int cliente,
               const char* total, const QString& situacao, int empresaVenda = 1, const char* status = "TRANSMITIDO",
               const char* transmitido = nullptr)
    {
        // CH is "3525" followed by the code zero-padded to 40 digits, 44 characters in all. For
        // 102 that is "3525", 37 zeros and "102". P is "13525" followed by the code padded to 10
        // digits, so 101 gives "135250000000101". The key and protocol search cases depend on
        // these shapes. A null `transmitido` binds NULL to NFE_TRANSMITIDO, and MODELO is 55 only
        // for the "NFE" type.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, "
                                "EMISSAO, DATA_ENTRADASAIDA, ID_CLIENTE, TOTAL_NF, NFE_SITUACAOCODIGO, "
                                "NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, STATUS, OPERACAO, NFE_TRANSMITIDO) VALUES (:C, :E, :T, "
                                ":M, '1', :N, :EM, :S, :CL, :TOT, :SIT, :CH, :P, :STATUS, 'SAIDA', :TR)"),
                 {{"STATUS", QString::fromLatin1(status)},
                  {"TR", transmitido ? QVariant(QString::fromLatin1(transmitido)) : QVariant()},
                  {"C", codigo},
                  {"E", empresaVenda},
                  {"T", tipo},
                  {"M", tipo == u"NFE" ? QStringLiteral("55") : QStringLiteral("65")},
                  {"N", numero},
                  {"EM", QVariant::fromValue(TDateTime::fromDate(QDate::fromString(QString::fromLatin1(emissao), Qt::ISODate)))},
                  {"S", QVariant::fromValue(TDateTime::fromDate(QDate::fromString(QString::fromLatin1(saida), Qt::ISODate)))},
                  {"CL", cliente},
                  {"TOT", moeda(total)},
                  {"SIT", situacao},
                  {"CH", QStringLiteral("3525%1").arg(codigo, 40, 10, QLatin1Char('0'))},
                  {"P", QStringLiteral("13525%1").arg(codigo, 10, 10, QLatin1Char('0'))}});
    }
    // Customers of company 1, so the customer-name search and the one-customer case have names to
    // match.
    void clienteRow(int codigo, const QString& nome)
    {
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME) VALUES (:C, 1, :N)"),
                 {{"C", codigo}, {"N", nome}});
    }
    // The CODIGO of the rows the filter lists, in order; "-" when it lists nothing by refusal.
    QString listar(const TFiltroNFCe& f)
    {
        // Runs the statement on the fixture's connection, so every row inserted by the test is
        // visible to it.
        Query q(dm.DBConexao);
        // When Preparar refuses the filter (the "abc" total case), the result is "-". That keeps a
        // refusal apart from an accepted filter that lists no rows, which gives "".
        if (!TFiltroVendasNFCe::Preparar(q, f))
            return QStringLiteral("-");
        // The codes are joined in the order the query returns them, so the expected strings also
        // check the sort direction.
        QStringList codigos;
        for (q.open(); !q.eof(); q.next())
            codigos << QString::number(q.field(QStringLiteral("CODIGO")).asInteger());
        return codigos.join(u',');
    }
};

// One filter case. `idx` is the column that is searched and sorted, `busca` the typed text, `aba`
// the tab index, and `cliente` a customer code, where 0 restricts no customer in these cases.
// `fim` is the period's end (the start is always July 1), and `esperado` is the `listar` result.
struct CasoFiltro
{
    const char* nome;
    int idx;
    const char* busca;
    int aba;
    int cliente;
    bool descendente;
    const char* fim;
    const char* esperado;
};

// Each case starts from a new filter on company 1 and compares the listed codes with the case's
// string.
TEST_F(ManutencaoNFCe, TheOfficeListFiltersByBoundValues)
{
    // A second company is needed so that sale 107, which belongs to company 2, stays out of
    // company 1's lists.
    prepararEmpresa();
    // The company-2 row must not show up even though it is an authorised NFC-e inside the period.
    inserirOutraEmpresa(2);
    // The apostrophe in this name must be found by a search that contains it, without breaking the
    // statement.
    clienteRow(10, QStringLiteral("D'ÁVILA COMERCIO"));
    clienteRow(11, QStringLiteral("MARIA"));
    // 101 is issued July 10 but leaves August 2, and 102 leaves July 20. The issue-date period
    // lists both, while the exit-date search (idx 2) lists only 102.
    venda(101, QStringLiteral("NFCE"), 5, "2025-07-10", "2025-08-02", 10, "12.50", QStringLiteral("100"), 1, "TRANSMITIDO", "SIM");
    // A total of 12.49 against 101's 12.50 lets the "12,5" total search tell the two apart.
    venda(102, QStringLiteral("NFCE"), 6, "2025-07-15", "2025-07-20", 11, "12.49", QStringLiteral("100"), 1, "TRANSMITIDO", "SIM");
    // A non-fiscal sale: the counter writes 'A' (and the sale's code as its number).
    // Concluded, as the non-fiscal counter concludes it; 112 is still being rung up there.
    venda(103, QStringLiteral("PDV"), 103, "2025-07-20", "2025-07-21", 0, "30", QStringLiteral("A"), 1, "FATURADO", "NAO");
    // Code 112 is still open at the counter, so it belongs on tab 8 and not with the concluded
    // non-fiscal sale 103 on tab 7.
    venda(112, QStringLiteral("PDV"), 112, "2025-07-22", "2025-07-22", 0, "5", QStringLiteral("A"), 1, "ABERTO", "NAO");
    // This off-line row carries situation code "0" and NFE_TRANSMITIDO "OFFLINE". Tab 4 must pick
    // it out.
    venda(104, QStringLiteral("NFCE"), 7, "2025-07-25", "2025-07-25", 0, "8", QStringLiteral("0"), 1, "CONTIGENCIA", "OFFLINE");
    // Situation code 3 is the cancelled row for tab 5. It is written with the default TRANSMITIDO
    // status.
    venda(105, QStringLiteral("NFCE"), 8, "2025-07-26", "2025-07-26", 0, "9", QStringLiteral("3"));
    // An NF-e (model 55) with code 100 is not an NFC-e, so even the transmitted tab leaves it out.
    venda(106, QStringLiteral("NFE"), 9, "2025-07-26", "2025-07-26", 0, "9", QStringLiteral("100"));
    venda(107, QStringLiteral("NFCE"), 10, "2025-07-26", "2025-07-26", 0, "9", QStringLiteral("100"), 2, "TRANSMITIDO", "SIM");
    // Issued June 30, the day before every case's period starts, so no list includes it.
    venda(108, QStringLiteral("NFCE"), 11, "2025-06-30", "2025-06-30", 0, "9", QStringLiteral("100"), 1, "TRANSMITIDO", "SIM");
    venda(109, QStringLiteral("NFCE"), 12, "2025-07-27", "2025-07-27", 0, "9", QStringLiteral("I"));
    venda(110, QStringLiteral("NFCE"), 13, "2025-07-27", "2025-07-27", 0, "9", QStringLiteral("301"));
    // Code 150 counts as transmitted together with 100. It is issued inside the period but leaves
    // August 5, so it appears on tab 0 by issue date only.
    venda(111, QStringLiteral("NFCE"), 14, "2025-07-28", "2025-08-05", 0, "1", QStringLiteral("150"), 1, "TRANSMITIDO", "SIM");

    // With issue dates July 1 to 31 and company 1, tab 0 holds 101, 102 and 111. The number, key,
    // protocol and total searches narrow that set.
    const CasoFiltro casos[] = {
        {"transmitted (100 and 150), by number", 0, "", 0, 0, false, "2025-07-31", "101,102,111"},
        {"descending", 0, "", 0, 0, true, "2025-07-31", "111,102,101"},
        {"number prefix", 0, "5", 0, 0, false, "2025-07-31", "101"},
        {"customer with a quote", 3, "D'ÁV", 0, 0, false, "2025-07-31", "101"},
        {"injection matches nothing", 3, "' OR '1'='1", 0, 0, false, "2025-07-31", ""},
        {"key prefix", 4, "3525000000000000000000000000000000000000", 0, 0, false, "2025-07-31", "101,102,111"},
        {"key of one", 4, "35250000000000000000000000000000000000000102", 0, 0, false, "2025-07-31", "102"},
        {"protocol", 5, "135250000000101", 0, 0, false, "2025-07-31", "101"},
        {"total from 12,5", 6, "12,5", 0, 0, false, "2025-07-31", "101"},
        {"total not a number", 6, "abc", 0, 0, false, "2025-07-31", "-"},
        {"exit date inside the period", 2, "", 0, 0, false, "2025-07-31", "102"},
        {"non-fiscal tab", 0, "", 7, 0, false, "2025-07-31", "103"},
        {"open at the counter tab", 0, "", 8, 0, false, "2025-07-31", "112"},
        {"one customer", 0, "", 0, 11, false, "2025-07-31", "102"},
        {"off-line tab", 0, "", 4, 0, false, "2025-07-31", "104"},
        {"cancelled tab", 0, "", 5, 0, false, "2025-07-31", "105"},
        {"voided tab", 0, "", 2, 0, false, "2025-07-31", "109"},
        {"denied tab", 0, "", 6, 0, false, "2025-07-31", "110"},
        {"period ending before it starts", 0, "", 0, 0, false, "2025-06-30", ""},
    };
    // SCOPED_TRACE puts the case name on any failure inside this loop iteration.
    for (const CasoFiltro& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroNFCe f;
        f.Empresa = 1;
        f.Cliente = c.cliente;
        f.Inicio = QDate(2025, 7, 1);
        f.Fim = QDate::fromString(QString::fromLatin1(c.fim), Qt::ISODate);
        f.Idx = c.idx;
        f.Busca = QString::fromUtf8(c.busca);
        f.Aba = c.aba;
        // The order text starts with a space because it is placed directly after the sort column.
        f.vOrdem = c.descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        EXPECT_EQ(listar(f), QString::fromLatin1(c.esperado));
    }
    // The typed text never becomes part of the statement.
    TFiltroNFCe f;
    f.Idx = 3;
    f.Busca = QStringLiteral("' OR '1'='1");
    EXPECT_FALSE(TFiltroVendasNFCe::Sql(f).contains(QStringLiteral("'1'='1")));
}

// Each row of the office's list stands on the one tab of its situation, as the program reads the
// row (VIEW_VENDAS_SITUACAO), whatever code an older version left on it: every situation as its
// writer leaves it, and the older rows whose code alone would place them elsewhere.
TEST_F(ManutencaoNFCe, TodaRespostaGravadaCadaLinhaNaAbaDaSuaSituacao)
{
    using S = TSituacaoVenda::TSituacao;
    using F = TFiltroVendasNFCe;
    // Every row is issued July 10, inside the July period. Only the situation columns vary.
    prepararEmpresa();
    // One row's fiscal columns. `codigo` is NFE_SITUACAOCODIGO, a nullptr leaves its column NULL,
    // and `aba` is the single tab where the row must appear.
    struct Caso
    {
        const char* nome;
        const char* tipo;
        const char* status;
        const char* operacao;
        const char* transmitido;
        const char* codigo;
        const char* protocolo;
        int aba;
    };
    QList<Caso> casos = {
        // "Reenviar Todas" of the previous version: sent, never answered; "F4 | Recuperar" asks it.
        {"enviada sem resposta", "NFCE", "NAO", "SAIDA", "OFFLINE", "0", nullptr, F::AbaGravados},
        {"aberta com documento gravado", "NFCE", "ABERTO", "SAIDA", "NAO", "G", nullptr, F::AbaGravados},
        {"aberta em duplicidade", "NFCE", "ABERTO", "SAIDA", "NAO", "D", nullptr, F::AbaDuplicidade},
        {"aberta sem documento", "PDV", "ABERTO", "SAIDA", "NAO", "A", nullptr, F::AbaEmAberto},
        {"aberta denegada só pelo código", "NFCE", "ABERTO", "SAIDA", "NAO", "110", nullptr, F::AbaDenegado},
        {"número inutilizado de uma venda cancelada", "NFCE", "CANCELADO", "CANCELADO", "NAO", "I", nullptr,
         F::AbaCancelados},
        {"autorizada sem a marca de transmitida", "NFCE", "TRANSMITIDO", "SAIDA", nullptr, "100", "135250000000001",
         F::AbaSemDocumento},
        {"aguardando a SEFAZ", "NFCE", "AGUARDANDO_SEFAZ", "SAIDA", "NAO", "G", nullptr, F::AbaGravados},
        {"autorizada", "NFCE", "TRANSMITIDO", "SAIDA", "SIM", "100", "135250000000001", 0},
        {"off-line", "NFCE", "CONTIGENCIA", "SAIDA", "OFFLINE", "0", nullptr, F::AbaOffLine},
        {"cancelada depois de autorizada", "NFCE", "CANCELADO", "CANCELADO", "SIM", "3", "135250000000001",
         F::AbaCancelados},
        {"cancelada sem documento", "PDV", "CANCELADO", "CANCELADO", "NAO", "3", nullptr, F::AbaCancelados},
        {"faturada", "PDV", "FATURADO", "SAIDA", "NAO", "A", nullptr, F::AbaSemDocumento},
        {"inutilizada", "NFCE", nullptr, nullptr, nullptr, "I", nullptr, F::AbaInutilizados},
    };
    // Codes start at 201. Each row also uses its code as its invoice number, because `:C` is bound
    // twice.
    int codigo = 200;
    QMap<int, const Caso*> porVenda;
    for (const Caso& c : casos) {
        ++codigo;
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, EMISSAO, "
                                "DATA_ENTRADASAIDA, ID_CLIENTE, TOTAL_NF, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO, STATUS, "
                                "OPERACAO, NFE_TRANSMITIDO) VALUES (:C, 1, :T, '65', '1', :C, :D, :D, 0, 1, :COD, :P, "
                                ":ST, :OP, :TR)"),
                 {{"C", codigo},
                  {"T", QString::fromLatin1(c.tipo)},
                  {"D", QVariant::fromValue(TDateTime::fromDate(QDate(2025, 7, 10)))},
                  {"COD", QString::fromLatin1(c.codigo)},
                  {"P", c.protocolo ? QVariant(QString::fromLatin1(c.protocolo)) : QVariant()},
                  {"ST", c.status ? QVariant(QString::fromLatin1(c.status)) : QVariant()},
                  {"OP", c.operacao ? QVariant(QString::fromLatin1(c.operacao)) : QVariant()},
                  {"TR", c.transmitido ? QVariant(QString::fromLatin1(c.transmitido)) : QVariant()}});
        // Pointers into `casos` are kept. The list is not changed after this loop, so they still
        // point at its cases during the checks.
        porVenda.insert(codigo, &c);
    }
    // Every tab but the last, each listing its rows.
    QMap<int, QList<int>> abasDaVenda;
    // Tabs run from 0 up to just before AbaAguardandoCaixa. For each listed code this records
    // every tab that shows it, so a row on two tabs produces a list of two.
    for (int aba = 0; aba < F::AbaAguardandoCaixa; ++aba) {
        TFiltroNFCe f;
        f.Empresa = 1;
        f.Inicio = QDate(2025, 7, 1);
        f.Fim = QDate(2025, 7, 31);
        f.Aba = aba;
        Query q(dm.DBConexao);
        // Every tab must be accepted with an empty search. Otherwise its rows would count as being
        // on no tab.
        ASSERT_TRUE(F::Preparar(q, f));
        for (q.open(); !q.eof(); q.next())
            abasDaVenda[q.field(QStringLiteral("CODIGO")).asInteger()] << aba;
    }
    for (auto it = porVenda.cbegin(); it != porVenda.cend(); ++it) {
        SCOPED_TRACE(it.value()->nome);
        // The list must be exactly the expected tab. An empty list means the row is on no tab, and
        // a longer one means it is on several.
        EXPECT_EQ(abasDaVenda.value(it.key()), QList<int>{it.value()->aba});
        // The tab lists the situation the program reads the row as.
        const S situacao = TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, it.key()));
        const QList<S>& daAba = F::AbasPorSituacao().at(it.value()->aba).Situacoes;
        EXPECT_TRUE(daAba.contains(situacao) || situacao == S::Aberta)
            << TSituacaoVenda::Respostas(situacao).Codigo;
    }
    // Every situation of a row of this list stands on some tab.
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela()) {
        if (r.Situacao == S::Aberta || QString::fromLatin1(r.Codigo).startsWith(u"NFE_") || r.Situacao == S::Rascunho)
            continue;
        int onde = 0;
        for (const TAbaNFCe& a : F::AbasPorSituacao())
            onde += a.Situacoes.contains(r.Situacao) ? 1 : 0;
        EXPECT_EQ(onde, 1) << r.Codigo;
    }
}

TEST(FiltroVendasNFCe, TitleClicksSortAndNameTheSearch)
{
    // The filter starts with its defaults, so the first click on column 6 sets ASC.
    TFiltroNFCe f;
    const struct
    {
        int coluna;
        const char* ordem;
    } cliques[] = {{6, " ASC"}, {6, " DESC"}, {6, " ASC"}, {3, " ASC"}, {6, " ASC"}, {6, " DESC"}, {0, " ASC"}};
    for (const auto& c : cliques) {
        TFiltroVendasNFCe::ClicarTitulo(c.coluna, f);
        EXPECT_EQ(f.Idx, c.coluna);
        EXPECT_EQ(f.vOrdem, QString::fromLatin1(c.ordem)) << c.coluna;
    }
    // The search caption names the searched column, here column 6 (Total) and column 1 (issue
    // date).
    EXPECT_EQ(TFiltroVendasNFCe::CaptionBusca(6), QStringLiteral("F5 | Localizar <<Total>> "));
    EXPECT_EQ(TFiltroVendasNFCe::CaptionBusca(1), QStringLiteral("F5 | Localizar <<Dt.Emissão>> "));
    // Ten tab captions, and the constant AbaOffLine picks the "OFF Line" caption.
    EXPECT_EQ(TFiltroVendasNFCe::Abas().size(), 10);
    EXPECT_EQ(TFiltroVendasNFCe::Abas().at(TFiltroVendasNFCe::AbaOffLine), QStringLiteral("OFF Line"));
}

// A concluded sale of two products (stock 10 each, 2 and 1 sold) with two receivables (the first
// received), two card rows (the first settled) and its payment in the open register.
class CancelamentoNFCe : public TestCatalogo
{
protected:
    // Returns the sale's code. Before cancellation it has two stock items (2 and 1 units), plan of
    // accounts 4, situation code 100, and NFE_TRANSMITIDO "NAO" only for the "PDV" type.
    int prepararVenda(const QString& tipo, const QString& status)
    {
        const int a = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
        const int b = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
        const int v = inserirVenda();
        // Rung up while open, then concluded as its counter concludes it.
        inserirItem(v, 1, a, {{"QUANTIDADE", moeda("2")}});
        inserirItem(v, 2, b, {{"QUANTIDADE", moeda("1")}});
        // The concluding columns are set after the items, so the items are rung up on an open
        // sale.
        SituacaoDeTeste::Levar(dm.DBConexao, v,
                               {{QStringLiteral("TIPO_NF"), tipo, {}},
                                {QStringLiteral("STATUS"), status, {}},
                                {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"),
                                 tipo == u"PDV" ? QStringLiteral("NAO") : QStringLiteral("SIM"), {}},
                                {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                                {QStringLiteral("ID_PLANO_CONTAS"), 4, {}}});
        // The two receivables and two card rows are written inside comVendaAberta's callback for
        // the sale.
        comVendaAberta(v, [&] {
            // Instalment 1 is settled and instalment 2 is open, for both receivables and cards.
            // That is why `estado` shows "(SIM,NAO)" before cancellation.
            for (int parcela = 1; parcela <= 2; ++parcela) {
                // The first received in the office (into the register, with its date), the second open.
                executar(parcela == 1
                             ? QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, "
                                              "DATA_PAGTO, BANCO_CAIXA) VALUES (1, :V, :D, 10, 'SIM', 10, CURRENT_DATE, 'CAIXA')")
                             : QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DOCUMENTO, VALOR, QUITADO) VALUES "
                                              "(1, :V, :D, 10, 'NAO')"),
                         {{"V", v}, {"D", QStringLiteral("%1-%2").arg(v).arg(parcela)}});
                executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, QUITADO) VALUES (1, :V, 10, :Q)"),
                         {{"V", v}, {"Q", parcela == 1 ? QStringLiteral("SIM") : QStringLiteral("NAO")}});
            }
        });
        // The register is created on the first call and reused by later calls in the same test, so
        // several sales share one open register.
        if (FCaixa == 0)
            FCaixa = valorInteiro(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES "
                                                 "(1, 7, 'CAIXA-01', 'ABERTO') RETURNING ID"));
        // One cash credit of 30 for the sale. `estado` counts it while ESTORNADO is 'NAO', and
        // cancellation takes it out of force, so "1 caixa" becomes "0 caixa".
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_VENDA, ESPECIE, DC, TIPO_MOVIMENTO, "
                                "VLR_CREDITO) VALUES (:C, 1, :V, 'DINHEIRO', 'CREDITO', 'A VISTA', 30)"),
                 {{"C", FCaixa}, {"V", v}});
        return v;
    }
    // Stock movements, receivables (those settled), card rows (those settled) and register
    // movements in force of the sale, and its sale columns.
    QString estado(int v)
    {
        // A full result reads "2 mov, 2 (SIM,CENCELADO) rec, 1 (SIM) card, 0 caixa,
        // CANCELADO/CANCELADO/3/CANCELADO/135/<protocol>/9". LIST keeps the CODIGO order, so the
        // settled first instalment is listed first. COALESCE turns the missing cancellation
        // columns of a non-fiscal sale into "0" and "".
        return QStringLiteral("%1 mov, %2 rec, %3 card, %4 caixa, %5")
            .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :V"), {{"V", v}}))
            .arg(valor(QStringLiteral("SELECT COUNT(*) || ' (' || COALESCE(LIST(TRIM(QUITADO)), '') || ')' FROM "
                                      "(SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = :V ORDER BY CODIGO)"),
                       {{"V", v}}))
            .arg(valor(QStringLiteral("SELECT COUNT(*) || ' (' || COALESCE(LIST(TRIM(QUITADO)), '') || ')' FROM "
                                      "(SELECT QUITADO FROM FIN_CARTAO WHERE IDVENDA = :V ORDER BY CODIGO)"),
                       {{"V", v}}))
            .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V "
                                             "AND ESTORNADO = 'NAO'"),
                              {{"V", v}}))
            .arg(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) || '/' || "
                                      "TRIM(NFE_SITUACAOCODIGO) || '/' || COALESCE(NFE_SITUACAOSEFAZ, '') || '/' || "
                                      "COALESCE(CANCELAMENTO_CODIGORETORNO, 0) || '/' || "
                                      "COALESCE(CANCELAMENTO_PROTOCOLO, '') || '/' || COALESCE(ID_PLANO_CONTAS, 0) "
                                      "FROM VENDAS WHERE CODIGO = :V"),
                       {{"V", v}}));
    }
    // The date is fixed so results repeat. Only a fiscal cancellation carries the authority's
    // motive, return code 135 and protocol. Both kinds set plan of accounts 9, which replaces the
    // sale's 4 in `estado`.
    static TDadosCancelamento dados(int v, bool fiscal)
    {
        TDadosCancelamento d;
        d.IDVenda = v;
        d.Fiscal = fiscal;
        d.Data = TDateTime::fromDateTime(QDateTime(QDate(2025, 7, 31), QTime(10, 30)));
        if (fiscal) {
            d.Motivo = QStringLiteral("Evento registrado e vinculado a NFC-e");
            d.CodigoRetorno = 135;
            d.Protocolo = QStringLiteral("135250000000777");
        }
        d.PlanoContas = 9;
        return d;
    }

private:
    // Zero means no register has been created yet by this fixture instance.
    int FCaixa = 0;
};

TEST_F(CancelamentoNFCe, EffectsAreWrittenOnceAndWhole)
{
    prepararEmpresa();
    // Every list writes the same marks; the received title and the settled card row stay, the
    // open ones are cancelled (the title kept as 'CENCELADO'), the sale's movement leaves force.
    struct
    {
        const char* nome;
        const char* tipo;
        const char* status;
        bool fiscal;
        // After the titles' step failed: an NFC-e's record stands alone (nothing of what follows
        // it); nullptr: nothing written (a non-fiscal sale is cancelled whole or not at all).
        const char* falhou;
        const char* depois;
    } casos[] = {
        {"NFC-e", "NFCE", "TRANSMITIDO", true,
         "0 mov, 2 (SIM,NAO) rec, 2 (SIM,NAO) card, 1 caixa, CANCELADO/CANCELADO/3/CANCELADO/135/135250000000777/9",
         "2 mov, 2 (SIM,CENCELADO) rec, 1 (SIM) card, 0 caixa, CANCELADO/CANCELADO/3/CANCELADO/135/135250000000777/9"},
        {"non-fiscal sale", "PDV", "FATURADO", false, nullptr,
         "2 mov, 2 (SIM,CENCELADO) rec, 1 (SIM) card, 0 caixa, CANCELADO/CANCELADO/3/CANCELADO/0//9"},
    };
    // Each case prepares a new sale, so its "before" state is that of a new sale.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = prepararVenda(QString::fromLatin1(c.tipo), QString::fromLatin1(c.status));
        const QString antes = estado(v);
        // The handler throws when cancellation reaches the receivables step. That fails the work
        // midway, after the steps that come before it.
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == QLatin1String(TCancelamentoRegistrado::PassoTitulos))
                throw std::runtime_error("falha simulada");
        });
        // For the NFC-e, the sale columns already read cancelled (code 135, protocol, plan 9). The
        // stock, titles, cards and register still hold their original state.
        if (c.falhou) {
            // What the authority registered is recorded whatever fails after it, and the failure
            // is told with the keys that finish the rest.
            TCancelamentoRegistrado::TFinal final;
            // The call reports Cancelada despite the failure. `final.Aguardando` marks that work
            // is left, and the message carries the failure's text.
            EXPECT_EQ(TCancelamentoVendaNFCe::Aplicar(dados(v, c.fiscal), &final), TResultadoCancelamento::Cancelada);
            EXPECT_TRUE(final.Aguardando);
            EXPECT_TRUE(final.Texto.contains(QStringLiteral("falha simulada"))) << final.Texto.toStdString();
            EXPECT_EQ(estado(v), QString::fromLatin1(c.falhou));
        } else {
            // A non-fiscal sale lets the exception through and leaves its state equal to the one
            // read before the call.
            EXPECT_THROW((void)TCancelamentoVendaNFCe::Aplicar(dados(v, c.fiscal)), std::runtime_error);
            EXPECT_EQ(estado(v), antes);
        }
        // The handler is cleared, so the following calls run without the simulated failure.
        Checkpoint::setHandler({});
        // A second attempt finishes what waits (an NFC-e's record stays as it was); a third changes
        // nothing.
        EXPECT_EQ(TCancelamentoVendaNFCe::Aplicar(dados(v, c.fiscal)),
                  c.falhou ? TResultadoCancelamento::JaCancelada : TResultadoCancelamento::Cancelada);
        EXPECT_EQ(estado(v), QString::fromLatin1(c.depois));
        // A third call reports JaCancelada and leaves the state unchanged: no second stock return
        // or second reversal.
        EXPECT_EQ(TCancelamentoVendaNFCe::Aplicar(dados(v, c.fiscal)), TResultadoCancelamento::JaCancelada);
        EXPECT_EQ(estado(v), QString::fromLatin1(c.depois));
    }
    // A non-fiscal sale still open at a counter is no sale to cancel: nothing is written.
    const int aberta = prepararVenda(QStringLiteral("PDV"), QStringLiteral("ABERTO"));
    const QString antes = estado(aberta);
    // A non-fiscal sale with status ABERTO is refused with NaoConcluida, and none of its rows
    // change.
    EXPECT_EQ(TCancelamentoVendaNFCe::Aplicar(dados(aberta, false)), TResultadoCancelamento::NaoConcluida);
    EXPECT_EQ(estado(aberta), antes);
    // A code with no sale row gives VendaInexistente.
    EXPECT_EQ(TCancelamentoVendaNFCe::Aplicar(dados(99999, true)), TResultadoCancelamento::VendaInexistente);
}

struct CasoMorte
{
    // `passo` is the checkpoint name at which the running program is killed.
    const char* nome;
    const char* passo;
    // The sale after the kill: as it was (nullptr), or as the record alone leaves it.
    const char* depoisDaMorte;
    // The next run's line: it records the cancellation, or finds it recorded and finishes it.
    const char* saida;
};

// Reuses the cancellation fixture, with one test per kill step.
class CancelamentoNFCeInterrompido : public CancelamentoNFCe, public ::testing::WithParamInterface<CasoMorte>
{
};

TEST_P(CancelamentoNFCeInterrompido, KilledBeforeTheCommitLeavesTheSaleAsItWas)
{
    prepararEmpresa();
    const int v = prepararVenda(QStringLiteral("NFCE"), QStringLiteral("TRANSMITIDO"));
    const QString antes = estado(v);
    // The connection parameters are taken before closing, so each check can reopen the same
    // database.
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close();  // the driver attaches to the embedded file alone
    // Each check opens, reads and closes again, so this process holds no connection while the
    // driven program runs.
    auto estadoFora = [&] {
        dm.DBConexao.open(params);
        const QString e = estado(v);
        dm.DBConexao.close();
        return e;
    };
    const CasoMorte& caso = GetParam();
    // The program runs the "cancelarnfce" command with "7" and the sale's code, and is killed at
    // the case's step. The check lambda compares the sale's state after the kill, and the repeated
    // run must print the case's line.
    InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                        {QStringLiteral("cancelarnfce"), QStringLiteral("7"), QString::number(v)},
                        QString::fromLatin1(caso.passo),
                        [&] { EXPECT_EQ(estadoFora(), caso.depoisDaMorte ? QString::fromLatin1(caso.depoisDaMorte) : antes); },
                        QString::fromLatin1(caso.saida));
    // Whatever step the run was killed at, the repeated run leaves the same final state: stock
    // returned, open title and card cancelled, register movement out of force.
    EXPECT_EQ(estadoFora(),
              QStringLiteral("2 mov, 2 (SIM,CENCELADO) rec, 1 (SIM) card, 0 caixa, CANCELADO/CANCELADO/3/CANCELADO/135/1/9"));
    // Reopens the fixture's connection, which the last `estadoFora` left closed.
    dm.DBConexao.open(params);
}

// After the record's commit the sale stays cancelled; the next run finishes the rest once.
constexpr const char* Registrada =
    "0 mov, 2 (SIM,NAO) rec, 2 (SIM,NAO) card, 1 caixa, CANCELADO/CANCELADO/3/CANCELADO/135/1/9";

// A kill at PassoVenda leaves the sale untouched, so the rerun prints CANCELADA. Every later step
// has the record committed, so the rerun prints JA_CANCELADA. At "Money", stock and titles are
// already done but the card and register rows are not. Each case's `nome` becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Passos, CancelamentoNFCeInterrompido,
                         ::testing::Values(CasoMorte{"SaleRow", TCancelamentoVendaNFCe::PassoVenda, nullptr, "CANCELADA"},
                                           CasoMorte{"Recorded", TCancelamentoVendaNFCe::PassoRegistrado, Registrada,
                                                     "JA_CANCELADA"},
                                           CasoMorte{"Stock", TCancelamentoRegistrado::PassoEstoque, Registrada,
                                                     "JA_CANCELADA"},
                                           CasoMorte{"Receivables", TCancelamentoRegistrado::PassoTitulos, Registrada,
                                                     "JA_CANCELADA"},
                                           CasoMorte{"Money", "aguardando.estorno.antes_commit",
                                                     "2 mov, 2 (SIM,CENCELADO) rec, 2 (SIM,NAO) card, 1 caixa, "
                                                     "CANCELADO/CANCELADO/3/CANCELADO/135/1/9",
                                                     "JA_CANCELADA"}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

class ServidorCancelamentoNFCe : public CancelamentoNFCe
{
};

// Two terminals cancel the same sale at once, the first held before its record's commit and the
// second seen waiting on the sale's row: the first cancels, the second finds it cancelled; the
// sale is cancelled once, its stock returns once.
TEST_F(ServidorCancelamentoNFCe, TwoTerminalsCancelOnce)
{
    // Without a configured server the test is skipped, with the reason printed.
    if (!TestServer::params(QStringLiteral("cancelamento-nfce.fdb")))
        GTEST_SKIP() << TestServer::motivo().toStdString();
    prepararEmpresa();
    const int v = prepararVenda(QStringLiteral("NFCE"), QStringLiteral("TRANSMITIDO"));
    // The fixture's connection is closed before the database file is copied to the server.
    dm.DBConexao.close();
    // The copy on the server is named "cancelamento-nfce.fdb". The end of the test removes it and
    // reopens the fixture's own database.
    auto params = TestServer::fileCopy(banco.banco().path(), QStringLiteral("cancelamento-nfce.fdb"));
    ASSERT_TRUE(params);
    const QStringList argumentos{QStringLiteral("cancelarnfce"), QStringLiteral("7"), QString::number(v)};
    // The first program stops at PassoVenda, before its record's commit, and waits there until
    // `continuar`.
    ProgramaDriver primeiro(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                            argumentos + QStringList{QStringLiteral("--parar-em"),
                                                     QString::fromLatin1(TCancelamentoVendaNFCe::PassoVenda)});
    ASSERT_TRUE(primeiro.esperarParada(QString::fromLatin1(TCancelamentoVendaNFCe::PassoVenda)));
    // The second program runs the same command, with EsperaNaTrava::Longa given to its driver.
    ProgramaDriver segundo(QStringLiteral(ZAVO_FISCAL_CARGA), *params, argumentos, EsperaNaTrava::Longa);
    {
        // A separate monitor connection confirms that the second process is waiting on the sale's
        // row before the first one resumes. Without that, both could run one after the other and
        // the race would not be tested.
        Connection monitor;
        monitor.open(*params);
        ASSERT_TRUE(EsperaNaTrava::EsperarNaVenda(monitor, EsperaNaTrava::DoProcesso(segundo.pid())))
            << segundo.erros().toStdString();
    }
    // Once the first program commits, the second one's wait ends, and it finds the sale already
    // cancelled.
    primeiro.continuar();
    EXPECT_EQ(primeiro.terminar(), QStringList{QStringLiteral("CANCELADA")}) << primeiro.erros().toStdString();
    EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("JA_CANCELADA")}) << segundo.erros().toStdString();
    dm.DBConexao.open(*params);
    EXPECT_EQ(estado(v),
              QStringLiteral("2 mov, 2 (SIM,CENCELADO) rec, 1 (SIM) card, 0 caixa, CANCELADO/CANCELADO/3/CANCELADO/135/1/9"));
    // The two products start at 10 units each. Adding back the 3 sold units (2 + 1) once gives 23;
    // adding them back twice would give 26.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(ESTOQUESALDO) FROM CAD_PRODUTOS")), dinheiro("23"));
    dm.DBConexao.close();
    // The server copy is removed and the fixture's own database is reopened for what follows.
    QFile::remove(params->database);
    dm.DBConexao.open(banco.banco().params());
}

TEST_F(ManutencaoNFCe, VoidedNumbersAreRecordedByModelAndSeries)
{
    prepararEmpresa();
    // Number 11 appears as a model 65 sale with code 'A' and as a model 55 NF-e. Number 12 is
    // moved to series 2, so only the model 65, series 1 sequence is in play.
    venda(201, QStringLiteral("NFCE"), 11, "2025-07-10", "2025-07-10", 0, "5", QStringLiteral("A"));
    venda(202, QStringLiteral("NFE"), 11, "2025-07-10", "2025-07-10", 0, "5", QStringLiteral("100"));
    venda(203, QStringLiteral("NFCE"), 12, "2025-07-10", "2025-07-10", 0, "5", QStringLiteral("100"));
    executar(QStringLiteral("UPDATE VENDAS SET SERIE = '2' WHERE CODIGO = 203"));
    auto linhas = [this] {
        // Ordering by number, model and series makes the list repeatable. The key is cut to 16
        // characters and the situation code is trimmed.
        Query q(dm.DBConexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL, TRIM(MODELO), TRIM(SERIE), NFE_SITUACAOCODIGO, "
                                             "NFE_CHAVEACESSO, EMISSAO, EMPRESA FROM VENDAS ORDER BY "
                                             "NUMERO_NOTAFISCAL, MODELO, SERIE"));
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asString(), q.field(2).asString(), q.field(3).asString().trimmed(),
                          q.field(4).asString().left(16), q.field(5).asDateTime().date().toString(Qt::ISODate))
                     .arg(q.field(6).asInteger());
        return l;
    };
    // With the first number (12) above the last (10), the call writes no rows, as the unchanged
    // count of 3 shows.
    TRegistroInutilizacaoNFCe::RegistrarInutilizacao(1, 1, 12, 10);  // last below first: nothing
    const QStringList antes = linhas();
    EXPECT_EQ(antes.size(), 3);
    // Recording 10 to 12 writes three rows with code 'I', the text "CHAVE NÃO GERADA" and July 31.
    // Number 11 of the existing model 65 sale and the other model's and series' rows are kept as
    // they were.
    TRegistroInutilizacaoNFCe::RegistrarInutilizacao(1, 1, 10, 12);
    const QStringList depois = linhas();
    // A sale's row is never rewritten as voided: number 11 of the NFC-e sale gets a row of its own.
    EXPECT_EQ(depois, (QStringList{QStringLiteral("10 65 1 I CHAVE NÃO GERADA 2025-07-31 1"),
                                   QStringLiteral("11 55 1 100 3525000000000000 2025-07-10 1"),
                                   QStringLiteral("11 65 1 A 3525000000000000 2025-07-10 1"),
                                   QStringLiteral("11 65 1 I CHAVE NÃO GERADA 2025-07-31 1"),
                                   QStringLiteral("12 65 1 I CHAVE NÃO GERADA 2025-07-31 1"),
                                   QStringLiteral("12 65 2 100 3525000000000000 2025-07-10 1")}));
    // Recorded again, nothing changes.
    TRegistroInutilizacaoNFCe::RegistrarInutilizacao(1, 1, 10, 12);
    EXPECT_EQ(linhas(), depois);
}

} // namespace
