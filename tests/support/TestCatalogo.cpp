/*
 * Test fixture helpers on top of TestSessoes that write catalogue and sales rows through the data
 * module's connection. Every insert goes through inserirLinha, which merges a helper's defaults
 * with the caller's columns and builds one named-parameter INSERT. When a RETURNING column is
 * asked for, its value is kept in FUltimoCodigo, which inserirProduto and inserirVenda return
 * right after the insert. prepararEmpresa writes the company and terminal rows and then sets the
 * company session, the terminal and a logged-in user. inserirVenda takes its company from
 * empresa.DadosEmpresa(), so it belongs after that set-up.
 */
#include "tests/support/TestCatalogo.h"

#include <map>

#include "platform/db/Query.h"

// Parses through Currency::fromXml; a text that does not parse adds a non-fatal test failure
// naming it and yields a default Currency, so the test runs on.
Currency TestCatalogo::dinheiro(const char* texto)
{
    const auto v = Currency::fromXml(QString::fromLatin1(texto));
    EXPECT_TRUE(v.has_value()) << texto;
    return v.value_or(Currency());
}

// std::map keeps one entry per name, sorted by name, so a column given twice keeps the caller's
// value and the column list and the placeholders come out in the same order; e.g. defaults
// {EMPRESA 1, DESCRICAO "Produto"} with columns {EMPRESA 2} give "INSERT INTO T (DESCRICAO,
// EMPRESA) VALUES (:DESCRICAO, :EMPRESA)" with EMPRESA bound to 2.
void TestCatalogo::inserirLinha(const QString& tabela, Valores padroes, Valores colunas, const QString& retorno)
{
    // The columns given replace the defaults of the same name; names come from the test code.
    std::map<QString, QVariant> linha;
    for (const auto& [nome, v] : padroes)
        linha[QString::fromLatin1(nome)] = v;
    for (const auto& [nome, v] : colunas)
        linha[QString::fromLatin1(nome)] = v;
    QStringList nomes;
    QStringList marcadores;
    for (const auto& [nome, v] : linha) {
        nomes.append(nome);
        marcadores.append(u':' + nome);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(tabela, nomes.join(QStringLiteral(", ")), marcadores.join(QStringLiteral(", ")));
    if (!retorno.isEmpty())
        sql += QStringLiteral(" RETURNING ") + retorno;
    Query q(dm.DBConexao, sql);
    for (const auto& [nome, v] : linha)
        ligarValor(q.param(nome), v);
    q.execute();
    // Without a RETURNING column the last code is reset to 0, so a stale code from an earlier
    // insert is never returned.
    FUltimoCodigo = retorno.isEmpty() ? 0 : q.field(retorno).asInteger();
}

void TestCatalogo::inserirOutraEmpresa(int codigo, Valores colunas)
{
    inserirLinha(QStringLiteral("CONFIG_EMPRESAS"),
                 {{"EMPRESA", codigo},
                  {"RAZAO_SOCIAL", QStringLiteral("Empresa %1").arg(codigo)},
                  {"NOME_FANTASIA", QStringLiteral("Loja %1").arg(codigo)},
                  {"CONF_ESTOQUENEGATIVO", QStringLiteral("NAO")},
                  {"NFCE_SERIE", QStringLiteral("1")},
                  {"NFCE_CFOP_DENTRO_ET", 5102},
                  {"REGIME_TRIB", 1},
                  {"GERA_REFORMA_TRIBUTARIA", QStringLiteral("NAO")}},
                 colunas);
}

// The company row and its terminal are written before the session is pointed at them; the
// ASSERT_TRUE checks end the test early if the session did not take either.
void TestCatalogo::prepararEmpresa(int codigo, Valores colunas)
{
    inserirOutraEmpresa(codigo, colunas);
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (:E, :N, :I, :C)"),
             {{"E", codigo}, {"N", QStringLiteral("CAIXA-01")}, {"I", QStringLiteral("10.0.0.1")},
              {"C", QStringLiteral("SIM")}});
    empresa.DefinirEmpresaAtiva(codigo);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    ASSERT_TRUE(empresa.EmpresaSelecionada());
    ASSERT_TRUE(empresa.TerminalSelecionado());
}

int TestCatalogo::inserirProduto(Valores colunas)
{
    // A reference of its own (one product per reference and company): the next "REFn" no
    // product holds yet, whatever other rows were inserted between.
    QString referencia;
    // The counter moves on at every probe, so taken references are skipped; e.g. with the counter
    // at 0 and REF1 already in CAD_PRODUTOS, REF1 is probed, then REF2 is free and used, leaving
    // the counter at 2. A REFERENCIA in the caller's columns still replaces the one found.
    do
        referencia = QStringLiteral("REF%1").arg(++FUltimaReferencia);
    while (valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE REFERENCIA = :R"), {{"R", referencia}}) > 0);
    inserirLinha(QStringLiteral("CAD_PRODUTOS"),
                 {{"EMPRESA", 1},
                  {"REFERENCIA", referencia},
                  {"DESCRICAO", QStringLiteral("Produto")},
                  {"PRC_VENDA", moeda("10")},
                  {"ID_NCM", QStringLiteral("22030000")}},
                 colunas, QStringLiteral("CODIGO"));
    // The CODIGO that the RETURNING clause gave back.
    return FUltimoCodigo;
}

int TestCatalogo::inserirVenda()
{
    inserirLinha(QStringLiteral("VENDAS"),
                 {{"EMPRESA", empresa.DadosEmpresa().EMPRESA},
                  {"STATUS", QStringLiteral("ABERTO")},
                  {"NOME_TERMINAL", QStringLiteral("CAIXA-01")}},
                 {}, QStringLiteral("CODIGO"));
    return FUltimoCodigo;
}

void TestCatalogo::inserirItem(int venda, int item, int produto, Valores colunas)
{
    // Rung up while the sale is open, as every path that adds an item does (the database refuses
    // an item of a sale in any other state); the sale then goes back to the state it was given.
    const QString status = valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}});
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO' WHERE CODIGO = :V"), {{"V", venda}});
    inserirLinha(QStringLiteral("VENDAS_ITENS"),
                 {{"CODIGO", venda}, {"ITEM", item}, {"ID_PRODUTO", produto}, {"QUANTIDADE", moeda("1")},
                  {"VLR_UNIT", moeda("10")}},
                 colunas);
    // An empty status read is written back as NULL, not as an empty string.
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = :S WHERE CODIGO = :V"),
             {{"S", status.isEmpty() ? QVariant() : QVariant(status)}, {"V", venda}});
}

// Parameter names are converted from Latin-1 like the column names in inserirLinha; only the first
// column of the opened result is returned.
Field TestCatalogo::primeiroCampo(const QString& sql, Valores valores)
{
    Query q(dm.DBConexao, sql);
    for (const auto& [nome, v] : valores)
        ligarValor(q.param(QString::fromLatin1(nome)), v);
    q.open();
    return q.field(0);
}

Currency TestCatalogo::valorDinheiro(const QString& sql, Valores valores)
{
    return primeiroCampo(sql, valores).asCurrency();
}

int TestCatalogo::valorInteiro(const QString& sql, Valores valores)
{
    return primeiroCampo(sql, valores).asInteger();
}
