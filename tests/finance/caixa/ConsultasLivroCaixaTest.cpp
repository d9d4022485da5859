// The cash book's statements on registers, movements and sales written as the point of sale
// writes them: the chooser's labels, the user's own register, the four cash kinds in order and
// the register's sales with their items.

#include <QStringList>

#include <gtest/gtest.h>

#include "finance/caixa/TConsultasLivroCaixa.h"
#include "platform/db/Query.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"
#include "tests/support/SituacaoDeTeste.h"

using namespace Qt::StringLiterals;

// Runs the cash book's statements from TConsultasLivroCaixa against rows written the way the point
// of sale writes them, and checks which rows each one returns and in what order. SetUp adds a
// second user and five registers that differ in company, user, terminal, status and date, so each
// filter leaves some of them out. coluna binds the parameters, reads one column from every row and
// returns it as strings. The second test adds movements and sales to register 7 on top of those
// registers.
class ConsultasLivroCaixa : public CadastrosFinanceiros
{
protected:
    // Registers 7 and 12345 are open in company 1 for users 1 and 2. Register 9 is open but has
    // user 99, who has no user row, and no date. Register 10 is closed, and register 11 belongs to
    // company 2. User 2's name is padded with spaces, and the label must show it trimmed.
    void SetUp() override
    {
        CadastrosFinanceiros::SetUp();
        inserirUsuario(2, u"  ANA  "_s, u"CAIXA"_s, 1);
        caixa(7, 1, 1, u"T1"_s, u"ABERTO"_s, u"2025-07-30"_s);
        caixa(12345, 1, 2, u"T2"_s, u"ABERTO"_s, u"2025-07-31"_s);
        caixa(9, 1, 99, u"T1"_s, u"ABERTO"_s, QString());
        caixa(10, 1, 1, u"T1"_s, u"FECHADO"_s, u"2025-07-01"_s);
        caixa(11, 2, 1, u"T1"_s, u"ABERTO"_s, u"2025-07-31"_s);
    }
    // An empty data string is bound as a null QVariant, so register 9's DATA_ABRE_CAIXA is NULL
    // rather than an empty string.
    void caixa(int id, int empresa, int usuario, const QString& terminal, const QString& status, const QString& data)
    {
        executar(u"INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                 "VALUES (:I, :E, :U, :T, :S, :D)"_s,
                 {{"I", id}, {"E", empresa}, {"U", usuario}, {"T", terminal}, {"S", status},
                  {"D", data.isEmpty() ? QVariant() : QVariant(data)}});
    }
    // The column of every row of sql with its parameters bound.
    QStringList coluna(const QString& sql, const QString& nome, Valores valores)
    {
        // Each pair is bound to the parameter with the same name. When no row matches, the loop
        // never runs and the result is an empty list.
        Query q(dm.DBConexao, sql);
        for (const auto& [p, v] : valores)
            ligarValor(q.param(QString::fromLatin1(p)), v);
        QStringList r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(nome).asString();
        return r;
    }
};

TEST_F(ConsultasLivroCaixa, ChooserLabelsAndTheUsersOwnRegister)
{
    // Newest first: 12345 (31/07) comes before 7 (30/07). The undated register 9 comes last, with
    // placeholder texts for the missing date and user. The closed register 10 and company 2's
    // register 11 are left out.
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlCaixa, u"DADOS"_s, {{"EMPRESA", 1}}),
              (QStringList{u"Nº 12345 | 31/07/2025 | ANA | CAIXA: ABERTO"_s,
                           u"Nº 7 | 30/07/2025 | DONO | CAIXA: ABERTO"_s,
                           u"Nº 9 | Data não informada | Usuário não informado | CAIXA: ABERTO"_s}));
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlCaixaStatus, u"DADOS"_s, {{"EMPRESA", 1}, {"STATUS", u"FECHADO"_s}}),
              QStringList{u"Nº 10 | 01/07/2025 | DONO | CAIXA: FECHADO"_s});
    // For register 9, the status statement leaves the date and user fields blank instead of using
    // SqlCaixa's placeholders.
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlCaixaStatus, u"DADOS"_s, {{"EMPRESA", 1}, {"STATUS", u"ABERTO"_s}})
                  .filter(u"Nº 9 "_s),
              QStringList{u"Nº 9 |  | | CAIXA: ABERTO"_s});

    // A register is returned only when company, user and terminal all match. The closed register
    // 10 is never returned for user 1 on T1. Register 9 matches company 1, user 99 and terminal
    // T1, yet it is not returned.
    struct Caso { int empresa; int usuario; const char16_t* terminal; QStringList esperado; };
    const Caso casos[] = {
        {1, 1, u"T1", {u"7"_s}}, {1, 2, u"T2", {u"12345"_s}}, {1, 2, u"T1", {}},
        {2, 1, u"T1", {u"11"_s}}, {1, 99, u"T1", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlCaixaUsuario, u"ID"_s,
                         {{"EMPRESA", c.empresa}, {"ID_USUARIO", c.usuario},
                          {"NOME_TERMINAL", QString::fromUtf16(c.terminal)}}),
                  c.esperado)
            << c.empresa << ' ' << c.usuario;
}

TEST_F(ConsultasLivroCaixa, MovementsOfTheCashKindsAndTheRegistersSales)
{
    // Only CHEQUE, C-DEBITO, DINHEIRO and C-CREDITO are expected back; PIX and PRAZO are not. The
    // two movements dated 30/07 come before the two dated 31/07.
    const char* movimentos[][3] = {{"2025-07-31", "DINHEIRO", "A"}, {"2025-07-30", "CHEQUE", "B"},
                                   {"2025-07-31", "C-CREDITO", "C"}, {"2025-07-30", "PIX", "D"},
                                   {"2025-07-30", "C-DEBITO", "E"}, {"2025-07-30", "PRAZO", "F"}};
    for (const auto& m : movimentos)
        executar(u"INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, ESPECIE, HISTORICO, VLR_CREDITO) "
                 "VALUES (7, 1, :D, :E, :H, 1)"_s,
                 {{"D", QString::fromLatin1(m[0])}, {"E", QString::fromLatin1(m[1])}, {"H", QString::fromLatin1(m[2])}});
    // A row of company 2 on the same register must be excluded by the EMPRESA parameter.
    executar(u"INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ESPECIE, HISTORICO) VALUES (7, 2, 'DINHEIRO', 'X')"_s);
    // A cancelled sale's movement left the register's force.
    executar(u"INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ESPECIE, HISTORICO, VLR_CREDITO, ESTORNADO) "
             "VALUES (7, 1, 'DINHEIRO', 'G', 1, 'SIM')"_s);
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlValoresCaixa, u"HISTORICO"_s, {{"EMPRESA", 1}, {"ID_CAIXA", 7}}),
              (QStringList{u"B"_s, u"E"_s, u"A"_s, u"C"_s}));

    // The states the program writes: sales in force (non-fiscal invoiced, NFC-e authorised and in
    // contingency, NF-e closed) are listed; open, cancelled (both ways) and undated ones are not.
    const char* vendas[][5] = {{"FATURADO", "SAIDA", "NAO", "PDV", "2025-07-31"},
                               {"TRANSMITIDO", "SAIDA", "SIM", "NFCE", "2025-07-31"},
                               {"CONTIGENCIA", "SAIDA", "OFFLINE", "NFCE", "2025-07-31"},
                               {"FECHADO", "SAIDA", "SIM", "NFE", "2025-07-31"},
                               {"ABERTO", "SAIDA", "NAO", "PDV", "2025-07-31"},
                               {"CANCELADO", "CANCELADO", "SIM", "NFCE", "2025-07-31"},
                               {"FATURADO", "CANCELADO", "NAO", "PDV", "2025-07-31"},
                               {"FECHADO", "SAIDA", "SIM", "NFE", nullptr}};
    // The NFC-e authorised and the one in contingency get their items while open (the database
    // refuses them otherwise), then their state through the program's moves.
    const QStringList itensDe[] = {{}, {u"ARROZ"_s, u"FEIJAO"_s}, {u"SAL"_s}};
    // indice pairs each sale with itensDe. Only the second and third sales have items; every sale
    // from the fourth on gets an empty list.
    int indice = 0;
    for (const auto& v : vendas) {
        const QStringList itens = indice < 3 ? itensDe[indice] : QStringList();
        ++indice;
        // A sale with items is inserted as ABERTO with NFE_TRANSMITIDO NAO, gets its items, and
        // only then is moved to its own STATUS and NFE_TRANSMITIDO through SituacaoDeTeste::Levar.
        const bool aberta = !itens.isEmpty();
        executar(u"INSERT INTO VENDAS (EMPRESA, ID_CAIXA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO, TOTAL_NF) "
                 "VALUES (1, 7, :S, :O, :T, :TIPO, :D, 10)"_s,
                 {{"S", aberta ? u"ABERTO"_s : QString::fromLatin1(v[0])}, {"O", QString::fromLatin1(v[1])},
                  {"T", aberta ? u"NAO"_s : QString::fromLatin1(v[2])},
                  {"TIPO", QString::fromLatin1(v[3])}, {"D", v[4] ? QVariant(QString::fromLatin1(v[4])) : QVariant()}});
        if (!aberta)
            continue;
        // The highest CODIGO is taken as the code of the sale just inserted.
        const int codigo = valor(u"SELECT MAX(CODIGO) FROM VENDAS"_s).toInt();
        int item = 0;
        for (const QString& descricao : itens)
            executar(u"INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, DESCRICAO) VALUES (:C, :I, 1, :D)"_s,
                     {{"C", codigo}, {"I", ++item}, {"D", descricao}});
        SituacaoDeTeste::Levar(dm.DBConexao, codigo,
                               {{u"STATUS"_s, QString::fromLatin1(v[0]), {}}, {u"NFE_TRANSMITIDO"_s, QString::fromLatin1(v[2]), {}}});
    }
    // This sale is FECHADO and dated, but it belongs to register 12345, so IDCAIXA 7 must leave it
    // out.
    executar(u"INSERT INTO VENDAS (EMPRESA, ID_CAIXA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF, EMISSAO) "
             "VALUES (1, 12345, 'FECHADO', 'SAIDA', 'SIM', 'NFE', '2025-07-31')"_s);
    // The four sales in force come back in the order they were inserted.
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlVendasRealizadas, u"STATUS"_s, {{"EMPRESA", 1}, {"IDCAIXA", 7}}),
              (QStringList{u"FATURADO"_s, u"TRANSMITIDO"_s, u"CONTIGENCIA"_s, u"FECHADO"_s}));

    // The second listed sale is the authorised NFC-e, whose items are ARROZ and FEIJAO. ASSERT_GE
    // keeps at(1) from reading past a short list.
    const QStringList vendasLidas = coluna(TConsultasLivroCaixa::SqlVendasRealizadas, u"CODIGO"_s, {{"EMPRESA", 1}, {"IDCAIXA", 7}});
    ASSERT_GE(vendasLidas.size(), 2);
    const QString venda = vendasLidas.at(1);
    EXPECT_EQ(coluna(TConsultasLivroCaixa::SqlItensVendasRealizadas, u"DESCRICAO"_s, {{"CODIGO", venda.toInt()}}),
              (QStringList{u"ARROZ"_s, u"FEIJAO"_s}));
}
