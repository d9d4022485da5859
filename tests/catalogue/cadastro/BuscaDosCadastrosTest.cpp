// The registers' own searches follow the look-ups' one rule: a name or description typed in lower
// case and without its accents finds what the text as stored finds.

#include <QPointer>

#include <gtest/gtest.h>

#include "catalogue/FormulariosCatalogo.h"
#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"

namespace {

using BuscaDosCadastros = JanelaCatalogoTeste;

// For every register's window, the row count a search finds for the text as stored must equal the
// count for the lower-case, unaccented text a clerk would type.
TEST_F(BuscaDosCadastros, BalcaoDoNovatoEveryRegisterFindsNamesWithoutCaseOrAccents)
{
    // The products are the session company's.
    empresa.DefinirEmpresaAtiva(1);
    // The client has an accented name and an accented trade name, so two cases below search it,
    // once by each column.
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (NOME, NOME_FANTASIA) VALUES ('JOÃO DA CONCEIÇÃO', 'PADARIA ÁGUIA')"));
    // The product is company 1's, the company just made active, and its accented reference is
    // searched as well as its description.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA) "
                            "VALUES (1, 'AÇ-1', 'AÇÚCAR CRISTAL 1KG', 5)"));
    executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (31, 'LATICÍNIOS')"));
    executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (32, 'PÃES')"));
    executar(QStringLiteral("INSERT INTO TPRECO (EMPRESA, NOME) VALUES (1, 'PROMOÇÃO')"));
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (NOME) VALUES ('DISTRIBUIDORA SÃO LUÍS')"));
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (NOME) VALUES ('TRANSPORTES GOIÂNIA')"));
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (NOME) VALUES ('Inês Araújo')"));
    executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22029900', 'BEBIDAS NÃO ALCOÓLICAS')"));
    // Each case pairs a factory for a register's window with the stored text and the typed text.
    const struct
    {
        TfrmUniversal* (*fabrica)(QWidget*);
        const char* guardado;
        const char* digitado;
    } casos[] = {
        {CriarFrmCadClientes, "JOÃO DA CONCEIÇÃO", "joao da conceicao"},
        {CriarFrmCadClientes, "PADARIA ÁGUIA", "aguia"},
        {CriarFrmCadProdutos, "AÇÚCAR CRISTAL", "acucar"},
        {CriarFrmCadProdutos, "AÇ-1", "ac-1"},
        {CriarFrmCadGrupos, "LATICÍNIOS", "laticinios"},
        {CriarFrmCadSubGrupo, "PÃES", "paes"},
        {CriarFrmCadTabelaPreco, "PROMOÇÃO", "promocao"},
        {CriarFrmCadFornecedor, "SÃO LUÍS", "sao luis"},
        {CriarFrmCadTransportadora, "GOIÂNIA", "goiania"},
        {CriarFrmCadColaborador, "Inês Araújo", "INES ARAUJO"},
        {CriarFrmCadTabelaNCM, "NÃO ALCOÓLICAS", "nao alcoolicas"},
    };
    for (const auto& c : casos) {
        // Labels any failure inside this pass with the typed text, so the failing register can be
        // told apart.
        SCOPED_TRACE(c.digitado);
        // If the window is not a TfrmBaseCadastro, qobject_cast gives null, and the assertion
        // stops this pass before anything is dereferenced.
        QPointer<TfrmBaseCadastro> cadastro = qobject_cast<TfrmBaseCadastro*>(c.fabrica(nullptr));
        ASSERT_NE(cadastro, nullptr);
        // Runs one search on the window's own rules and returns how many rows its query then
        // holds; the 2 passed with the text is used the same way for both searches.
        const auto achados = [&cadastro](const char* texto) {
            cadastro->Logica().DefinirPesquisa(QString::fromUtf8(texto), 2);
            cadastro->Logica().Localizar();
            return cadastro->QryCadastro->rowCount();
        };
        const int esperado = achados(c.guardado);
        // The stored text must find something; otherwise zero equal to zero would pass without
        // proving anything.
        EXPECT_GT(esperado, 0);
        EXPECT_EQ(achados(c.digitado), esperado);
        // The window was made with no parent, so nothing else deletes it.
        delete cadastro.data();
    }
}

} // namespace
