// Two terminals editing one record of a register on the Firebird server: each edits from the
// row it read, the first saves, and the second's save is refused because the stored row is no
// longer the one it started from. The first save stays whole and the second terminal shows the
// stored row. Run one after the other and with the first held before its commit until the
// second waits on the row.

#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TfrmBaseCadastroLogica.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TesteServidor.h"

namespace {

struct Alteracao
{
    const char* coluna;
    int valor;
};

struct CasoEdicao
{
    const char* nome;
    const char* tabela;
    const char* registro;
    // What each terminal changes; prices follow cost and margin as the register computes them.
    std::vector<Alteracao> primeiro;
    std::vector<Alteracao> segundo;
    // The columns read back, and what the first terminal's save left in them.
    const char* colunas;
    const char* esperado;
};

const CasoEdicao kCasos[] = {
    // Cost 10, margin 50 %: price 15. The first raises the cost to 12 (price 18); the second,
    // from the old row, the margin to 60 (price 16 from the old cost).
    {"ProdutoCustoEMargem", "CAD_PRODUTOS",
     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, PRC_CUSTO, MG_LUCRO, PRC_VENDA, ESTOQUESALDO, "
     "ATIVO) VALUES (1, 1, 'CAFE', 10, 50, 15, 4, 'SIM')",
     {{"PRC_CUSTO", 12}, {"PRC_VENDA", 18}}, {{"MG_LUCRO", 60}, {"PRC_VENDA", 16}},
     "CAST(PRC_CUSTO AS INTEGER) || '|' || CAST(MG_LUCRO AS INTEGER) || '|' || CAST(PRC_VENDA AS INTEGER)", "12|50|18"},
    {"ClienteCredito", "CAD_CLIENTES",
     "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CREDITO_LIMITE, CREDITO_DISPONIVEL, ATIVO) "
     "VALUES (1, 1, 'ANA', 100, 100, 'SIM')",
     {{"CREDITO_LIMITE", 300}, {"CREDITO_DISPONIVEL", 300}}, {{"BLOQUEADO", 0}, {"CREDITO_DISPONIVEL", 50}},
     "CAST(CREDITO_LIMITE AS INTEGER) || '|' || BLOQUEADO || '|' || CAST(CREDITO_DISPONIVEL AS INTEGER)", "300|NAO|300"},
};

// One terminal's register: the framework's rules on an attachment of its own, with every right,
// the messages recorded.
class Terminal : public ICadastroJanela
{
public:
    Terminal(const ConnectionParams& AParams, const char* ATabela) : FTabela(QString::fromLatin1(ATabela))
    {
        FConexao.open(AParams);
        Logica.QryCadastro().setSql(QStringLiteral("SELECT * FROM %1 WHERE CODIGO > 0 /*where*/").arg(FTabela));
        Logica.FormCreate();
    }

    bool Permite(const QString&) const override { return true; }
    void ExibirMensagem(const QString& AMensagem, const QString&) const override { Mensagens.append(AMensagem); }
    void RegistrarOperacao(const QString&, const QString&, int, const QString&, const QString&) override {}
    void RegistrarErro(const QString&, const QString&) override {}
    void ConfigurarCamposTabela() override
    {
        Logica.FTabelaPrincipal = FTabela;
        Logica.FCampoCodigo = QStringLiteral("CODIGO");
        Logica.FCampoStatus = QStringLiteral("ATIVO");
    }
    bool ValidarCampos() override { return true; }
    void AntesDeSalvar() override {}
    void DepoisDeSalvar() override {}
    // A product posts as the product register posts it.
    bool Gravar(EditBuffer& ARegistro) override
    {
        if (FTabela != QStringLiteral("CAD_PRODUTOS"))
            return ICadastroJanela::Gravar(ARegistro);
        return TFrmCadProdutos::GravarProduto(ARegistro, [this](const QString& AAviso) { Mensagens.append(AAviso); });
    }
    void AntesDeExcluir() override {}
    void DepoisDeExcluir() override {}
    void DepoisDeIniciarEdicao() override {}
    void ConfigurarBotoes() override {}
    void AtualizarInterface() override {}
    void FocarEdicao() override {}
    void FocarPesquisa() override {}

    void alterar(const std::vector<Alteracao>& AAlteracoes)
    {
        for (const Alteracao& a : AAlteracoes)
            if (QByteArrayView(a.coluna) == "BLOQUEADO")
                Logica.QryCadastro().setValue(QStringLiteral("BLOQUEADO"), QStringLiteral("SIM"));
            else
                Logica.QryCadastro().setValue(QString::fromLatin1(a.coluna), a.valor);
    }

    Connection FConexao;
    QString FTabela;
    TfrmBaseCadastroLogica Logica{FConexao, *this};
    mutable QStringList Mensagens;
};

class ServidorRegistroInteiro : public TesteServidor, public ::testing::WithParamInterface<CasoEdicao>
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        executar(QString::fromUtf8(GetParam().registro));
    }
    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString gravado()
    {
        Query q(FConexao, QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = 1")
                              .arg(QString::fromUtf8(GetParam().colunas), QString::fromLatin1(GetParam().tabela)));
        q.open();
        return q.field(0).asString();
    }
    // Both terminals list the record and start editing it from the row they read.
    void editarNosDois(Terminal& a, Terminal& b)
    {
        for (Terminal* t : {&a, &b}) {
            t->Logica.ExecutarEditar();
            ASSERT_TRUE(t->Logica.QryCadastro().isEditing());
        }
        a.alterar(GetParam().primeiro);
        b.alterar(GetParam().segundo);
    }
    void conferirSegundo(Terminal& segundo)
    {
        ASSERT_FALSE(segundo.Mensagens.isEmpty());
        EXPECT_TRUE(segundo.Mensagens.last().startsWith(QStringLiteral("Registro alterado em outro terminal")))
            << segundo.Mensagens.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(gravado(), QString::fromLatin1(GetParam().esperado));
        // Nothing of the refused edit is kept: the second terminal shows the stored row.
        EditBuffer& q = segundo.Logica.QryCadastro();
        EXPECT_FALSE(q.isEditing());
        EXPECT_EQ(segundo.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
        for (const Alteracao& a : GetParam().primeiro)
            EXPECT_EQ(q.field(QString::fromLatin1(a.coluna)).asInteger(), a.valor) << a.coluna;
    }
};

TEST_P(ServidorRegistroInteiro, SegundoSalvarRecusaEPrimeiroFicaInteiro)
{
    Terminal a(FParams, GetParam().tabela), b(FParams, GetParam().tabela);
    editarNosDois(a, b);
    a.Logica.ExecutarSalvar();
    ASSERT_EQ(a.Mensagens.last(), QStringLiteral("Registro alterado com sucesso!"));
    b.Logica.ExecutarSalvar();
    conferirSegundo(b);

    // Made again on the stored row, the second terminal's edit saves.
    b.Logica.ExecutarEditar();
    b.alterar(GetParam().segundo);
    b.Logica.ExecutarSalvar();
    EXPECT_EQ(b.Mensagens.last(), QStringLiteral("Registro alterado com sucesso!"));
}

TEST_P(ServidorRegistroInteiro, SegundoSalvarEnquantoOPrimeiroNaoConfirmouRecusa)
{
    Terminal a(FParams, GetParam().tabela), b(FParams, GetParam().tabela);
    editarNosDois(a, b);
    // The first terminal's save is written and holds the row, not yet committed, while the
    // second saves: the second is seen waiting on that row, outlasting the first's commit
    // however long a loaded machine takes, then meets the row as the first left it.
    EsperaNaTrava::Reabrir(b.FConexao, FParams, EsperaNaTrava::Longa);
    a.FConexao.defaultTransaction().start();
    a.Logica.ExecutarSalvar();
    const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(b.FConexao);
    std::future<void> segundo = std::async(std::launch::async, [&b] { b.Logica.ExecutarSalvar(); });
    EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, lado, QString::fromLatin1(GetParam().tabela)))
        << "the second terminal never waited on the row the first holds";
    a.FConexao.defaultTransaction().commit();
    segundo.get();
    conferirSegundo(b);
}

INSTANTIATE_TEST_SUITE_P(Servidor, ServidorRegistroInteiro, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoEdicao>& p) { return std::string(p.param.nome); });

// One product per reference in a company. Two older products share "VELHA" (as older versions let
// them); a new product typed with it is refused by name, the older ones still save as they are,
// and two terminals saving one new reference at once end with one product: the second waits for
// the first and is refused.
struct CasoReferencia
{
    const char* nome;
    // The second terminal saves while the first holds its save uncommitted.
    bool aoMesmoTempo;
};

class ServidorBalcaoGuardaCadaPagamentoReferencia : public TesteServidor,
                                                   public ::testing::WithParamInterface<CasoReferencia>
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        rodarSql(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        rodarSql(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA INACTIVE"));
        for (const int codigo : {1001, 1002})
            rodarSql(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, PRC_VENDA, ATIVO) "
                                    "VALUES (%1, 1, 'CAFE %1', 'VELHA', 10, 'SIM')")
                         .arg(codigo));
        rodarSql(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA ACTIVE"));
    }
    void rodarSql(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString coluna(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString();
    }
    int comReferencia(const QString& referencia)
    {
        Query q(FConexao, QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE REFERENCIA = :R AND EMPRESA = 1"));
        q.param(QStringLiteral("R")).setString(referencia);
        q.open();
        return q.field(0).asInteger();
    }
    static void novo(Terminal& t, const QString& referencia)
    {
        t.Logica.ExecutarNovo();
        EditBuffer& q = t.Logica.QryCadastro();
        q.setValue(QStringLiteral("EMPRESA"), 1);
        q.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("CHA ") + referencia);
        q.setValue(QStringLiteral("REFERENCIA"), referencia);
        q.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    }
};

TEST_P(ServidorBalcaoGuardaCadaPagamentoReferencia, ANewSharedReferenceIsRefusedAtSave)
{
    Terminal a(FParams, "CAD_PRODUTOS"), b(FParams, "CAD_PRODUTOS");
    // An older shared reference typed into a new product: refused, naming the product that holds it.
    novo(a, QStringLiteral("VELHA"));
    a.Logica.ExecutarSalvar();
    ASSERT_FALSE(a.Mensagens.isEmpty());
    EXPECT_TRUE(a.Mensagens.last().contains(QStringLiteral("A referência VELHA já é do produto 1001 (CAFE 1001) desta empresa: "
                                                           "informe outra referência.")))
        << a.Mensagens.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(comReferencia(QStringLiteral("VELHA")), 2);
    a.Logica.ExecutarCancelar();

    // An older shared product edited with its reference as stored: saved, still outside the key.
    a.Logica.Localizar();
    for (int i = 0; i < a.Logica.QryCadastro().rowCount(); ++i) {
        a.Logica.QryCadastro().setCurrentRow(i);
        if (a.Logica.QryCadastro().field(QStringLiteral("CODIGO")).asInteger() == 1001)
            break;
    }
    ASSERT_EQ(a.Logica.QryCadastro().field(QStringLiteral("CODIGO")).asInteger(), 1001);
    a.Logica.ExecutarEditar();
    a.Logica.QryCadastro().setValue(QStringLiteral("PRC_VENDA"), 12);
    a.Logica.ExecutarSalvar();
    EXPECT_EQ(a.Mensagens.last(), QStringLiteral("Registro alterado com sucesso!"));
    EXPECT_EQ(coluna(QStringLiteral("SELECT CAST(PRC_VENDA AS INTEGER) || '|' || COALESCE(REFERENCIA_UNICA, '-') "
                                    "FROM CAD_PRODUTOS WHERE CODIGO = 1001")),
              QStringLiteral("12|-"));

    novo(a, QStringLiteral("NOVA"));
    novo(b, QStringLiteral("NOVA"));
    if (GetParam().aoMesmoTempo) {
        EsperaNaTrava::Reabrir(b.FConexao, FParams, EsperaNaTrava::Longa);
        a.FConexao.defaultTransaction().start();
        a.Logica.ExecutarSalvar();
        const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(b.FConexao);
        std::future<void> segundo = std::async(std::launch::async, [&b] { b.Logica.ExecutarSalvar(); });
        EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, lado, QStringLiteral("CAD_PRODUTOS")))
            << "the second terminal never waited on the first's new product";
        a.FConexao.defaultTransaction().commit();
        segundo.get();
    } else {
        a.Logica.ExecutarSalvar();
        b.Logica.ExecutarSalvar();
    }
    EXPECT_EQ(a.Mensagens.last(), QStringLiteral("Registro incluído com sucesso!"));
    // At once the second meets the first's key; after it, the trigger names the first's product.
    const QString primeiro = coluna(QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE REFERENCIA = 'NOVA'"));
    EXPECT_EQ(b.Mensagens.last(),
              GetParam().aoMesmoTempo
                  ? QStringLiteral("A referência NOVA acaba de ser gravada para outro produto desta empresa, em outro "
                                   "terminal: informe outra referência e salve de novo (\"Salvar | F5\").")
                  : QStringLiteral("Erro ao salvar registro: A referência NOVA já é do produto %1 (CHA NOVA) desta empresa: "
                                   "informe outra referência.")
                        .arg(primeiro));
    EXPECT_EQ(comReferencia(QStringLiteral("NOVA")), 1);
}

INSTANTIATE_TEST_SUITE_P(Servidor, ServidorBalcaoGuardaCadaPagamentoReferencia,
                         ::testing::Values(CasoReferencia{"UmDepoisDoOutro", false}, CasoReferencia{"AoMesmoTempo", true}),
                         [](const ::testing::TestParamInfo<CasoReferencia>& p) { return std::string(p.param.nome); });

} // namespace
