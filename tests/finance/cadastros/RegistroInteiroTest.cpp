// A record that a sale, title, movement, purchase, setting or child entry names is never
// deleted: each register's window refuses it naming the use, and the database refuses a plain
// DELETE; the same register deletes a record nothing names.

#include <functional>

#include <QPushButton>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientes.h"
#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/produtos/TFrmCadGrupos.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "finance/cadastros/TFrmCadFormaPagto.h"
#include "finance/cadastros/TFrmCadPlanoContas.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

namespace {

// One case per register and kind of use: the record's table, how to build the register window, the
// SQL that inserts the record, the SQL that makes another row name code 901, and the words the
// refusal must contain.
struct CasoUso
{
    // Becomes the test's name through the name generator of the instantiation, so each case needs
    // its own name made only of letters, digits and underscores, as gtest requires.
    const char* nome;
    // Spliced by QString::arg into the count query and the raw DELETE rather than bound as a
    // parameter, so it must be a bare table name.
    const char* tabela;
    // Called once per test; the window it returns is handed to the fixture's janela.
    std::function<TfrmBaseCadastro*()> abrir;
    // Inserts the register's record of code :C (901 used, 902 never used).
    const char* registro;
    // Inserts the row that names record 901 (:C).
    const char* uso;
    // The words the refusal names the use by.
    const char* palavras;
};

// Wraps CriarFormulario<T> in a std::function so that windows of different types fit in one table
// of cases.
template <class T>
std::function<TfrmBaseCadastro*()> janelaDe()
{
    return [] { return CriarFormulario<T>(); };
}

// The shared insert statements use :C both as the code and as the name's suffix, so code 901 gives
// 'CLIENTE 901' and 902 gives 'CLIENTE 902', two distinct rows of company 1.
const char* const kCliente = "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (:C, 1, 'CLIENTE ' || :C, 'SIM')";
const char* const kFornecedor =
    "INSERT INTO CAD_FORNECEDOR (CODIGO, EMPRESA, NOME, ATIVO) VALUES (:C, 1, 'FORNECEDOR ' || :C, 'SIM')";
const char* const kProduto = "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ATIVO) "
                             "VALUES (:C, 1, 'R' || :C, 'PRODUTO ' || :C, 'SIM')";
// CODIGO_PLANO is built from the code too: 901 gives '9.901' and 902 gives '9.902', so the two
// accounts never share a plan number.
const char* const kPlano = "INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO, ATIVO) "
                           "VALUES (:C, '9.' || :C, 'CONTA ' || :C, 'D', 'SIM')";
// Names bank 341, which SetUp inserts before any case runs.
const char* const kConta = "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA, ATIVO) "
                           "VALUES (:C, 1, 341, 'LOJA ' || :C, 'SIM')";

// A use is either a new row pointing at :C or an UPDATE of company 1's settings; the rows that
// hold a fixed code of 77 never clash with 901 or 902.
const CasoUso kCasos[] = {
    {"ClienteComParcelas", "CAD_CLIENTES", janelaDe<TFrmCadClientes>(), kCliente,
     "INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DOCUMENTO, VALOR, QUITADO) VALUES (1, :C, 'D1', 10, 'NAO')",
     "contas a receber"},
    {"ClienteDeUmaVenda", "CAD_CLIENTES", janelaDe<TFrmCadClientes>(), kCliente,
     "INSERT INTO VENDAS (EMPRESA, ID_CLIENTE, STATUS) VALUES (1, :C, 'FINALIZADA')", "vendas"},
    {"ClientePadraoDaEmpresa", "CAD_CLIENTES", janelaDe<TFrmCadClientes>(), kCliente,
     "UPDATE CONFIG_EMPRESAS SET FK_CLIENTEPADRAO = :C WHERE EMPRESA = 1", "configuração da empresa"},
    {"FornecedorComContasAPagar", "CAD_FORNECEDOR", janelaDe<TFrmCadFornecedor>(), kFornecedor,
     "INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DOCUMENTO, VALOR, QUITADO) VALUES (1, :C, 'NF1', 10, 'NAO')",
     "contas a pagar"},
    {"TransportadoraDeUmFornecedor", "CAD_TRANSPORTADORA", janelaDe<TFrmCadTransportadora>(),
     "INSERT INTO CAD_TRANSPORTADORA (CODIGO, EMPRESA, NOME, ATIVO) VALUES (:C, 1, 'TRANSP ' || :C, 'SIM')",
     "INSERT INTO CAD_FORNECEDOR (CODIGO, EMPRESA, NOME, IDTRANSPORTADORA) VALUES (77, 1, 'F', :C)", "fornecedores"},
    {"VendedorDeUmaVenda", "CAD_COLABORADOR", janelaDe<TFrmCadColaborador>(),
     "INSERT INTO CAD_COLABORADOR (CODIGO, EMPRESA, NOME, ATIVO) VALUES (:C, 1, 'VENDEDOR ' || :C, 'SIM')",
     "INSERT INTO VENDAS (EMPRESA, ID_VENDEDOR, STATUS) VALUES (1, :C, 'FINALIZADA')", "vendas"},
    {"ProdutoVendidoSemMovimento", "CAD_PRODUTOS", janelaDe<TFrmCadProdutos>(), kProduto,
     "EXECUTE BLOCK (C INTEGER = :C) AS DECLARE V INTEGER; BEGIN "
     "INSERT INTO VENDAS (EMPRESA, STATUS) VALUES (1, 'ABERTO') RETURNING CODIGO INTO :V; "
     "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO) VALUES (:V, 1, :C); END",
     "vendas"},
    {"GrupoDeUmProduto", "CAD_GRUPO", janelaDe<TFrmCadGrupos>(),
     "INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO, ATIVO) VALUES (:C, 'GRUPO ' || :C, 'SIM')",
     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, GRUPO) VALUES (77, 1, 'R77', 'P', :C)",
     "produtos"},
    {"SubGrupoDeUmProduto", "CAD_SUBGRUPO", janelaDe<TFrmCadSubGrupo>(),
     "INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO, ATIVO) VALUES (:C, 'SUB ' || :C, 'SIM')",
     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, SUBGRUPO) VALUES (77, 1, 'R77', 'P', :C)",
     "produtos"},
    {"FormaDePagamentoDeUmMovimento", "CAD_FORMAPAGTO", janelaDe<TFrmCadFormaPagto>(),
     "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, ATIVO) VALUES (:C, 'FORMA ' || :C, 'SIM')",
     "INSERT INTO CAIXA_MOVIMENTO (EMPRESA, FORMA_PAGTO, DC, VLR_CREDITO) VALUES (1, :C, 'C', 10)", "movimentos de caixa"},
    {"FormaDePagamentoDeUmaVenda", "CAD_FORMAPAGTO", janelaDe<TFrmCadFormaPagto>(),
     "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, ATIVO) VALUES (:C, 'FORMA ' || :C, 'SIM')",
     "INSERT INTO VENDAS (EMPRESA, ID_FORMAPAGTO, STATUS) VALUES (1, :C, 'FINALIZADA')", "vendas"},
    {"ContaDoPlanoDeUmTitulo", "PLANO_CONTAS_DETALHES", janelaDe<TFrmCadPlanoContas>(), kPlano,
     "INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DOCUMENTO, VALOR, QUITADO, ID_PLANO_CONTA) "
     "VALUES (1, 0, 'NF1', 10, 'NAO', :C)",
     "contas a pagar"},
    {"ContaDoPlanoPadraoDaEmpresa", "PLANO_CONTAS_DETALHES", janelaDe<TFrmCadPlanoContas>(), kPlano,
     "UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_VENDASPADRAO = :C WHERE EMPRESA = 1", "configuração da empresa"},
    {"ContaDoPlanoComFilha", "PLANO_CONTAS_DETALHES", janelaDe<TFrmCadPlanoContas>(), kPlano,
     "INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO, ID_PAI) VALUES (77, '9.77', 'FILHA', 'D', :C)",
     "contas filhas"},
    {"BancoDeUmaConta", "CAD_BANCOS", janelaDe<TfrmCadBancos>(),
     "INSERT INTO CAD_BANCOS (CODIGO, NOME, ATIVO) VALUES (:C, 'BANCO ' || :C, 'SIM')",
     "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (77, 1, :C, 'LOJA')",
     "contas correntes"},
    {"ContaCorrenteDoPix", "CONTA_CORRENTE", janelaDe<TFrmCadContaCorrente>(), kConta,
     "UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = :C WHERE EMPRESA = 1", "configuração da empresa"},
};

// Runs the same test once for every entry of kCasos, reading the entry through GetParam.
class RegistroInteiroExclusao : public CadastrosFinanceiros, public ::testing::WithParamInterface<CasoUso>
{
protected:
    void SetUp() override
    {
        CadastrosFinanceiros::SetUp();
        // Bank 341 exists for every case so that the account rows of kConta have a bank to name.
        executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU UNIBANCO')"));
    }

    // The register's record `codigo` made current in the window's list of every record.
    void irPara(int codigo)
    {
        pesquisar(QString(), 2);
        EditBuffer* q = janela->QryCadastro;
        // Stops with the matching row current, which is the row the window's delete acts on.
        for (int i = 0; i < q->rowCount(); ++i) {
            q->setCurrentRow(i);
            if (q->field(QStringLiteral("CODIGO")).asInteger() == codigo)
                return;
        }
        // FAIL returns only from irPara, so the test goes on with the last row current.
        FAIL() << "registro " << codigo << " fora da lista";
    }
    int contar(int codigo)
    {
        // Counts the rows that still carry the code in the case's table: 1 while kept, 0 once
        // deleted.
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = %2")
                         .arg(QString::fromLatin1(GetParam().tabela))
                         .arg(codigo))
            .toInt();
    }
    void excluirPelaJanela()
    {
        // The button is found by its object name; an ASSERT here ends only this helper, not the
        // test.
        auto* botao = achar<QPushButton>("btnExcluir");
        ASSERT_TRUE(botao->isEnabled());
        botao->click();
    }
};

// Inserts records 901 and 902, makes only 901 used, then checks the window, the database and a
// free delete in that order.
TEST_P(RegistroInteiroExclusao, UsadoFicaLivreSeExclui)
{
    const CasoUso& caso = GetParam();
    executar(QString::fromUtf8(caso.registro), {{"C", 901}});
    executar(QString::fromUtf8(caso.registro), {{"C", 902}});
    // Runs after both records exist, so the row it inserts or updates can name 901.
    executar(QString::fromUtf8(caso.uso), {{"C", 901}});
    janela = caso.abrir();
    janela->show();

    // The window refuses before asking, naming what uses the record.
    irPara(901);
    // No answer is queued here, so a confirmation question would show up as a second text and
    // break the count of one below.
    tela.clear();
    excluirPelaJanela();
    EXPECT_EQ(contar(901), 1);
    ASSERT_EQ(textos().size(), 1) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("Este registro não pode ser excluído!")));
    EXPECT_TRUE(textos().first().contains(QString::fromUtf8(caso.palavras))) << textos().first().toStdString();

    // No path deletes around it: the database itself refuses.
    try {
        executar(QStringLiteral("DELETE FROM %1 WHERE CODIGO = 901").arg(QString::fromLatin1(caso.tabela)));
        ADD_FAILURE() << "o banco excluiu um registro em uso";
    } catch (const DbError& e) {
        // The database's message must carry the same words as the window's refusal, after its
        // fixed prefix.
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Registro em uso: ")) &&
                    e.mensagem().contains(QString::fromUtf8(caso.palavras)))
            << e.mensagem().toStdString();
    }
    // Checked again after the raw DELETE, which must have removed nothing.
    EXPECT_EQ(contar(901), 1);

    // A record nothing names deletes as before, after the question.
    irPara(902);
    tela.clear();
    // Queues a yes for the confirmation question the window asks before it deletes a free record.
    tela.answer(true);
    excluirPelaJanela();
    EXPECT_EQ(contar(902), 0);
    EXPECT_TRUE(disse(QStringLiteral("Registro excluído com sucesso!"))) << textos().join(QStringLiteral(" / ")).toStdString();
}

// Each instance is named by the case's nome, so a failure points straight at the register and the
// use involved.
INSTANTIATE_TEST_SUITE_P(Cadastros, RegistroInteiroExclusao, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoUso>& p) { return std::string(p.param.nome); });

} // namespace
