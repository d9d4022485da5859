// The product register driven by keys offscreen on a real database: the price chain on leaving
// the price fields, the validation order and texts, both duplicate checks, the generated
// reference redrawn while taken, the edit stamps without touching the stock balance, the
// barcode row written with the product or not at all, the import mode of the purchase entry,
// the IBS/CBS settings of the product's NCM, the picture path, and the group and subgroup
// chosen in their modal registers.

#include "catalogue/produtos/TFrmCadProdutos.h"

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/estoque/TEstoqueController.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

class CadastroProdutos : public JanelaCatalogoTeste
{
protected:
    void SetUp() override
    {
        JanelaCatalogoTeste::SetUp();
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        empresa.DefinirEmpresaAtiva(1);
        // The NCM the new products carry, as the NCM table holds it.
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('09012100', 'CAFE TORRADO')"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
    }
    void TearDown() override
    {
        TFrmCadProdutos::DefinirSorteio({});
        JanelaCatalogoTeste::TearDown();
    }
    TFrmCadProdutos* abrir() { return JanelaCatalogoTeste::abrir<TFrmCadProdutos>(); }
    TFrmCadProdutos* j() { return static_cast<TFrmCadProdutos*>(janela.data()); }
    // Types into the edit as a clerk does (replacing what it shows) and leaves it with Tab.
    void digitar(QLineEdit* AEdit, const QString& ATexto)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClicks(AEdit, ATexto);
        QTest::keyClick(AEdit, Qt::Key_Tab);
    }
    QString campo(const char* c) { return j()->QryCadastro->field(QString::fromLatin1(c)).asCurrency().toXml(4); }
    QString ultimaMensagem()
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text.section(QStringLiteral("\r\n"), -1);
    }
    int produto(const QString& referencia, int emp = 1, const QString& barras = QString())
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, CODIGO_BARRA, ID_NCM, ESTOQUESALDO, "
                                "ID_CST_PIS, ID_CST_COFINS) VALUES (:E, :R, 'EXISTENTE', :B, '22030000', 10, 1, 1)"),
                 {{"E", emp}, {"R", referencia}, {"B", barras.isEmpty() ? QVariant() : QVariant(barras)}});
        return valor(QStringLiteral("SELECT MAX(CODIGO) FROM CAD_PRODUTOS")).toInt();
    }
    // The register's cancel, confirmed.
    void cancelar()
    {
        tela.answer(true);
        j()->ExecutarCancelar();
    }
    // A new product ready to save: reference, description and NCM.
    void novoValido(const QString& descricao = QStringLiteral("cafe"))
    {
        tecla(Qt::Key_F2);
        digitar(j()->edtDescricao, descricao);

        j()->QryCadastro->setValue(QStringLiteral("ID_NCM"), QStringLiteral("09012100"));
        // The PIS and COFINS situations a product needs for its fiscal documents.
        j()->QryCadastro->setValue(QStringLiteral("ID_CST_PIS"), 1);
        j()->QryCadastro->setValue(QStringLiteral("ID_CST_COFINS"), 1);
    }

};

TEST_F(CadastroProdutos, CadeiaDePrecosAoSairDosCampos)
{
    auto* j = abrir();
    tecla(Qt::Key_F2);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    digitar(j->edtPrcCompras, QStringLiteral("10"));
    digitar(j->edtMgCusto, QStringLiteral("20"));
    digitar(j->edtMgLucro, QStringLiteral("50"));
    EXPECT_EQ(campo("PRC_CUSTO"), QStringLiteral("12.0000"));
    EXPECT_EQ(campo("PRC_VENDA"), QStringLiteral("18.0000"));
    // A sale below the cost: no margin, the sale as typed.
    digitar(j->edtPrcVenda, QStringLiteral("9"));
    EXPECT_EQ(campo("MG_LUCRO"), QStringLiteral("0.0000"));
    EXPECT_EQ(campo("PRC_VENDA"), QStringLiteral("9.0000"));
    // Purchase 3, cost typed 4: "% Custo" 33.3333, the sale again from the margin (0 now).
    digitar(j->edtMgLucro, QStringLiteral("50"));
    digitar(j->edtPrcCompras, QStringLiteral("3"));
    digitar(j->edtPrcCusto, QStringLiteral("4"));
    EXPECT_EQ(campo("MG_CUSTO"), QStringLiteral("33.3333"));
    EXPECT_EQ(campo("PRC_VENDA"), QStringLiteral("6.0000"));
    // Purchase 0 leaves the cost; half to even once.
    digitar(j->edtPrcCompras, QStringLiteral("0"));
    digitar(j->edtPrcCusto, QStringLiteral("1,9999"));
    EXPECT_EQ(campo("MG_CUSTO"), QStringLiteral("33.3333"));
    EXPECT_EQ(campo("PRC_VENDA"), QStringLiteral("2.9998"));
    digitar(j->edtMgCusto, QStringLiteral("10"));
    EXPECT_EQ(campo("PRC_CUSTO"), QStringLiteral("1.9999"));
}

TEST_F(CadastroProdutos, ValidacaoNaOrdemComCadaTexto)
{
    auto* j = abrir();
    struct Caso
    {
        std::function<void(EditBuffer&)> preparar;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](EditBuffer& b) { b.setValue(QStringLiteral("REFERENCIA"), QStringLiteral("  ")); }, "O campo REFERÊNCIA é obrigatório!"},
        {[](EditBuffer& b) { b.setNull(QStringLiteral("DESCRICAO")); }, "O campo DESCRIÇÃO é obrigatório!"},
        {[](EditBuffer& b) { b.setNull(QStringLiteral("UNIDADE")); }, "O campo UNIDADE é obrigatório!"},
        {[](EditBuffer& b) { b.setValue(QStringLiteral("PRC_CUSTO"), QStringLiteral("-1")); }, "O PREÇO DE CUSTO não pode ser negativo!"},
        {[](EditBuffer& b) { b.setValue(QStringLiteral("PRC_VENDA"), QStringLiteral("-1")); }, "O PREÇO DE VENDA não pode ser negativo!"},
        {[](EditBuffer& b) {
             b.setValue(QStringLiteral("ESTOQUEMINIMO"), 5);
             b.setValue(QStringLiteral("ESTOQUEMAXIMO"), 2);
         },
         "O ESTOQUE MÍNIMO não pode ser maior que o ESTOQUE MÁXIMO!"},
        {[](EditBuffer& b) { b.setNull(QStringLiteral("ID_NCM")); }, "O campo NCM é obrigatório para produtos!"},
    };
    for (const Caso& k : casos) {
        novoValido();
        k.preparar(*j->QryCadastro);
        tecla(Qt::Key_F5);
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(k.mensagem));
        EXPECT_TRUE(j->QryCadastro->isEditing()) << k.mensagem;
        cancelar();
    }
    // No maximum, no stock control, or another kind of item: saved.
    novoValido();
    j->QryCadastro->setValue(QStringLiteral("ESTOQUEMINIMO"), 5);
    j->QryCadastro->setValue(QStringLiteral("TIPO"), QStringLiteral("SERVICO"));
    j->QryCadastro->setNull(QStringLiteral("ID_NCM"));
    tecla(Qt::Key_F5);
    EXPECT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("1"));
}

TEST_F(CadastroProdutos, DuplicadosLimpamOCampoEReferenciaGeradaSorteiaDeNovo)
{
    const int outro = produto(QStringLiteral("REF100005"), 1, QStringLiteral("7891000100103"));
    produto(QStringLiteral("CERV"), 2);
    std::vector<int> sorteios{5, 5, 7};
    TFrmCadProdutos::DefinirSorteio([&] {
        const int v = sorteios.front();
        if (sorteios.size() > 1)
            sorteios.erase(sorteios.begin());
        return v;
    });
    auto* j = abrir();
    j->btnNovo->click();
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("REF100007"));
    EXPECT_EQ(QApplication::focusWidget(), j->edtDescricao);
    cancelar();

    // The barcode of another product, on F5: the warning, the field cleared, nothing saved.
    novoValido();
    digitar(j->edtGTIN, QStringLiteral("7891000100103"));
    tecla(Qt::Key_F5);
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("CÓDIGO DE BARRAS já cadastrado!\r\rCódigo: %1").arg(outro)))
        << ultimaMensagem().toStdString();
    EXPECT_TRUE(j->QryCadastro->field(QStringLiteral("CODIGO_BARRA")).isNull());
    EXPECT_TRUE(j->QryCadastro->isEditing());

    // A look-up that fails (a barcode longer than the column) is shown and the validation goes on.
    j->QryCadastro->setValue(QStringLiteral("CODIGO_BARRA"), QString(61, u'7'));
    j->QryCadastro->setNull(QStringLiteral("ID_NCM"));
    tecla(Qt::Key_F5);
    ASSERT_GE(tela.messages().size(), 2);
    EXPECT_TRUE(tela.messages().at(tela.messages().size() - 2).text.contains(QStringLiteral("Erro ao verificar código de barras: ")))
        << tela.messages().at(tela.messages().size() - 2).text.toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O campo NCM é obrigatório para produtos!"));
    // The keyboard is on the NCM box, where F8 opens its search.
    EXPECT_EQ(QApplication::focusWidget(), j->edtNCM->CaixaCodigo());
    j->QryCadastro->setNull(QStringLiteral("CODIGO_BARRA"));
    j->QryCadastro->setValue(QStringLiteral("ID_NCM"), QStringLiteral("09012100"));

    // A reference of another company, on the button: kept in the field to be corrected, nothing saved.
    j->QryCadastro->setValue(QStringLiteral("REFERENCIA"), QStringLiteral("CERV"));
    j->btnSalvar->click();
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("REFERÊNCIA já cadastrada!"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(tela.messages().last().windowTitle, QStringLiteral("Cadastro de Produtos"));
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("CERV"));
    EXPECT_TRUE(j->QryCadastro->isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("2"));
}

// Two products an older version let share "VELHA": either is edited and saved with its reference
// as stored (still outside the unique key); typing the other's reference into an edit is refused.
TEST_F(CadastroProdutos, BalcaoGuardaCadaPagamentoReferenciaAntigaCompartilhadaSalvaComoEsta)
{
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA INACTIVE"));
    const int primeiro = produto(QStringLiteral("VELHA"));
    const int segundo = produto(QStringLiteral("VELHA"));
    const int outro = produto(QStringLiteral("CERV"));
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA ACTIVE"));
    auto* j = abrir();
    j->Localizar();
    const auto irPara = [&](int codigo) {
        for (int i = 0; i < j->QryCadastro->rowCount(); ++i) {
            j->QryCadastro->setCurrentRow(i);
            if (j->QryCadastro->field(QStringLiteral("CODIGO")).asInteger() == codigo)
                return true;
        }
        return false;
    };
    for (const int codigo : {primeiro, segundo}) {
        SCOPED_TRACE(codigo);
        ASSERT_TRUE(irPara(codigo));
        tecla(Qt::Key_F3);
        ASSERT_TRUE(j->QryCadastro->isEditing());
        digitar(j->edtDescricao, QStringLiteral("cafe velho %1").arg(codigo));
        tecla(Qt::Key_F5);
        EXPECT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || TRIM(REFERENCIA) || '|' || COALESCE(REFERENCIA_UNICA, '-') "
                                       "FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                        {{"P", codigo}}),
                  QStringLiteral("CAFE VELHO %1|VELHA|-").arg(codigo));
    }
    // The other product's reference typed into an edit: refused by the register, kept in the field.
    ASSERT_TRUE(irPara(outro));
    tecla(Qt::Key_F3);
    j->QryCadastro->setValue(QStringLiteral("REFERENCIA"), QStringLiteral("VELHA"));
    tecla(Qt::Key_F5);
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("REFERÊNCIA já cadastrada!\r\rCódigo: %1").arg(primeiro)))
        << ultimaMensagem().toStdString();
    EXPECT_TRUE(j->QryCadastro->isEditing());
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("VELHA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(REFERENCIA) FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", outro}}),
              QStringLiteral("CERV"));
}

TEST_F(CadastroProdutos, EdicaoCarimbaSemTocarOSaldoECodigoDeBarrasJunto)
{
    const int p = produto(QStringLiteral("CERV"));
    auto* j = abrir();
    j->Localizar();
    ASSERT_EQ(j->QryCadastro->model().rowCount(), 1);
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    digitar(j->edtDescricao, QStringLiteral("cerveja lata"));
    // Meanwhile a stock movement elsewhere changed the balance.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 7 WHERE CODIGO = :P"), {{"P", p}});
    tecla(Qt::Key_F5);
    EXPECT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    // An edit is no stock movement: the movement date stays the stock's own.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || ESTOQUESALDO || '|' || COALESCE(CAST(DT_ULT_MOVIMENTACAO AS "
                                   "VARCHAR(10)), '-') || '|' || USUARIO_ULT_ALTERACAO FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                    {{"P", p}}),
              QStringLiteral("CERVEJA LATA|7.0000|-|1"));

    // A new product with its GTIN: the barcode row carries the product's final CODIGO.
    novoValido();
    digitar(j->edtGTIN, QStringLiteral("7891000100103"));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT P.CODIGO_BARRA FROM CAD_PRODUTOS_CODBARRAS B JOIN CAD_PRODUTOS P ON "
                                   "P.CODIGO = B.ID_PRODUTO WHERE B.COD_BARRAS = '7891000100103'")),
              QStringLiteral("7891000100103"));

    // A barcode row another product already holds: refused by the index, neither row written.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, '7890000000001')"),
             {{"P", p}});
    novoValido(QStringLiteral("cha"));
    digitar(j->edtGTIN, QStringLiteral("7890000000001"));
    tecla(Qt::Key_F5);
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("IDX_CAD_PRODUTOS_CODBARRAS_COD"))) << ultimaMensagem().toStdString();
    EXPECT_FALSE(j->QryCadastro->isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE DESCRICAO = 'CHA'")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS WHERE COD_BARRAS = '7890000000001'")),
              QStringLiteral("1"));

    // 'SEM GTIN' twice is accepted.
    for (const char* d : {"arroz", "feijao"}) {
        if (j->QryCadastro->isEditing())
            cancelar();
        novoValido(QString::fromLatin1(d));
        digitar(j->edtGTIN, QStringLiteral("sem gtin"));
        tecla(Qt::Key_F5);
        EXPECT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS WHERE COD_BARRAS = 'SEM GTIN'")),
              QStringLiteral("2"));
}

// The product listed, F3, a price typed; meanwhile the counter sells it (the stock trigger writes
// the balance, the movement and sale dates and the last user) and the label window takes it into
// its queue (the label flag): F5 saves the edit, with what the sale and the labels wrote kept. A
// change another user made to a column the window edits is still refused.
TEST_F(CadastroProdutos, CompraComoNotaUmaVendaEntreAListaEOF5NaoPerdeAEdicao)
{
    const int p = produto(QStringLiteral("CERV"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ETQ = 'SIM', PRC_VENDA = 5 WHERE CODIGO = :P"), {{"P", p}});
    auto* j = abrir();
    j->Localizar();
    ASSERT_EQ(j->QryCadastro->model().rowCount(), 1);
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    digitar(j->edtDescricao, QStringLiteral("cerveja lata 350"));

    TMovimentacaoEstoque venda;
    venda.ProdutoID = p;
    venda.TipoMovimento = TTipoMovimento::tmSaida;
    venda.SubtipoMovimento = TSubtipoMovimento::stVenda;
    venda.Quantidade = Currency(1);
    venda.Documento = QStringLiteral("VENDA-1");
    venda.UsuarioID = 9;
    TEstoqueController(dm.DBConexao, true, true).MovimentarEstoque(venda);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ETQ = 'NAO' WHERE CODIGO = :P AND EMPRESA = 1"), {{"P", p}});

    tecla(Qt::Key_F5);
    ASSERT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_FALSE(ultimaMensagem().contains(QStringLiteral("outro terminal"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || ESTOQUESALDO || '|' || ETQ || '|' || "
                                   "IIF(DT_ULTIMA_VENDA IS NULL, '-', 'VENDA') FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                    {{"P", p}}),
              QStringLiteral("CERVEJA LATA 350|9.0000|NAO|VENDA"));

    // Another user's change of what the window edits is still never overwritten.
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    digitar(j->edtDescricao, QStringLiteral("cerveja garrafa"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'CERVEJA DO OUTRO' WHERE CODIGO = :P"), {{"P", p}});
    tecla(Qt::Key_F5);
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Registro alterado em outro terminal")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}}),
              QStringLiteral("CERVEJA DO OUTRO"));
}

TEST_F(CadastroProdutos, ImportacaoDaEntradaDeCompraDevolveOsValoresESoGravaComConfirmar)
{
    const auto preencher = [](const QString& referencia, const QString& barras) {
        return [=](EditBuffer& b) {
            b.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("CAFE IMPORTADO"));
            b.setValue(QStringLiteral("REFERENCIA"), referencia);
            b.setValue(QStringLiteral("ID_NCM"), QStringLiteral("09012100"));
            // The PIS and COFINS situations the product form requires of a product.
            b.setValue(QStringLiteral("ID_CST_PIS"), 49);
            b.setValue(QStringLiteral("ID_CST_COFINS"), 49);
            b.setValue(QStringLiteral("PRC_VENDA"), QStringLiteral("19,9"));
            b.setValue(QStringLiteral("MG_LUCRO"), QStringLiteral("35"));
            b.setValue(QStringLiteral("CODIGO_BARRA"), barras);
        };
    };
    const int logAntes = linhasLogSistema().size();
    RoteiroModal roteiro;
    const auto confirmar = [](QWidget* d) {
        auto* janela = static_cast<TFrmCadProdutos*>(d);
        EXPECT_TRUE(janela->pnBotoesImportar->isVisible());
        EXPECT_FALSE(janela->btnSalvar->isVisible());
        EXPECT_EQ(janela->PagePrincipal->currentWidget(), janela->TabCadastro);
        EXPECT_EQ(janela->pgDetalhes->currentWidget(), janela->TabTributacao);
        janela->btnConfirmar->click();
    };
    roteiro.esperar(QStringLiteral("FrmCadProdutos"), confirmar);
    const auto r = TFrmCadProdutos::Importar(preencher(QStringLiteral("IMP1"), QStringLiteral("7891234567895")));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->REFERENCIA, QStringLiteral("IMP1"));
    EXPECT_EQ(r->PRC_VENDA.toXml(4), QStringLiteral("19.9000"));
    EXPECT_EQ(r->MG_LUCRO.toXml(4), QStringLiteral("35.0000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PRODUTO FROM CAD_PRODUTOS_CODBARRAS WHERE COD_BARRAS = '7891234567895'")),
              QString::number(r->CODIGO));
    // Company of the session; the IBS/CBS settings of its NCM (none linked: the defaults).
    EXPECT_EQ(valor(QStringLiteral("SELECT EMPRESA || '|' || CUSTOM_ID_CST_IBS_CBS || '|' || CUSTOM_ALIQ_CBS FROM CAD_PRODUTOS "
                                   "WHERE CODIGO = :C"),
                    {{"C", r->CODIGO}}),
              QStringLiteral("1|1|0.9000"));

    // 'sem gtin' in any case, or empty: no barcode row.
    for (const char* b : {"sem gtin", ""}) {
        roteiro.esperar(QStringLiteral("FrmCadProdutos"), confirmar);
        const auto s = TFrmCadProdutos::Importar(preencher(QStringLiteral("IMP-") + QString::fromLatin1(b), QString::fromLatin1(b)));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = :C"), {{"C", s->CODIGO}}),
                  QStringLiteral("0"));
    }

    // "Cancelar": nothing.
    roteiro.esperar(QStringLiteral("FrmCadProdutos"), [](QWidget* d) {
        static_cast<TFrmCadProdutos*>(d)->btnCancelarImportacao->click();
    });
    EXPECT_FALSE(TFrmCadProdutos::Importar(preencher(QStringLiteral("IMP9"), QString())).has_value());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("3"));
    EXPECT_TRUE(roteiro.concluido());
    // No audit on this path.
    EXPECT_EQ(linhasLogSistema().size(), logAntes);
}

// Moves the register's list to the product with that CODIGO.
void irPara(TFrmCadProdutos* j, int codigo)
{
    for (int i = 0; i < j->QryCadastro->model().rowCount(); ++i) {
        j->QryCadastro->setCurrentRow(i);
        if (j->QryCadastro->field(QStringLiteral("CODIGO")).asInteger() == codigo)
            return;
    }
    ADD_FAILURE() << "product " << codigo << " not listed";
}

TEST_F(CadastroProdutos, ReformaTributariaDoNCMPadraoEPersonalizacao)
{
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (701, '22021000', 'AGUAS')"));
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (702, '22030000', 'CERVEJAS')"));
    const int cst200 = valor(QStringLiteral("SELECT MIN(ID) FROM CAD_CST_IBS_CBS WHERE CST_CODIGO = '200' AND ATIVO = 'SIM' "
                                            "AND CCLASSTRIB IS NOT NULL")).toInt();
    const int inativo = valor(QStringLiteral("SELECT MAX(ID) FROM CAD_CST_IBS_CBS")).toInt();
    ASSERT_GT(cst200, 0);
    executar(QStringLiteral("UPDATE CAD_CST_IBS_CBS SET ATIVO = 'NAO' WHERE ID = :C"), {{"C", inativo}});
    executar(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ALIQUOTA_IBS_UF, ALIQUOTA_IBS_MUN, "
                            "ALIQUOTA_CBS, ALIQUOTA_IS, ATIVO) VALUES (701, :C, 0.5, 0.25, 0.75, 1, 'SIM')"),
             {{"C", cst200}});
    executar(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ATIVO) VALUES (702, :C, 'SIM')"),
             {{"C", inativo}});
    const QString cclass200 = valor(QStringLiteral("SELECT CCLASSTRIB FROM CAD_CST_IBS_CBS WHERE ID = :C"), {{"C", cst200}});
    const QString oficial = QStringLiteral("Configuração oficial: 200 - ") +
                            valor(QStringLiteral("SELECT NOME FROM CAD_CST_IBS_CBS WHERE ID = :C"), {{"C", cst200}});
    const auto reforma = [this] {
        QStringList v{j()->QryCadastro->field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).asString()};
        for (const char* c : {"CUSTOM_ALIQ_IBS_UF", "CUSTOM_ALIQ_IBS_MUN", "CUSTOM_ALIQ_CBS", "CUSTOM_ALIQ_IS"})
            v << campo(c);
        v << j()->QryCadastro->field(QStringLiteral("CUSTOM_CCLASS_TRIB")).asString();
        return v.join(u'|');
    };
    const QString padrao = QStringLiteral("1|0.1000|0.0000|0.9000|0.0000|");

    auto* j = abrir();
    novoValido();
    ASSERT_EQ(j->pgDetalhes->currentWidget(), j->TabTributacao);
    // Not personalised: the list and the values are shut.
    EXPECT_FALSE(j->cbCSTIBSCBS->isEnabled());
    EXPECT_TRUE(j->edtAliqCBS->isReadOnly());
    struct Caso
    {
        const char* digitado;
        QString gravado;
        QString valores;
        QString rotulo;
    };
    const Caso casos[] = {
        {"2202.10.00", QStringLiteral("22021000"), QStringLiteral("%1|0.5000|0.2500|0.7500|1.0000|%2").arg(cst200).arg(cclass200), oficial},
        // A CST that is no longer active: the classification falls back to 000001.
        {"2203-00 00", QStringLiteral("22030000"), QStringLiteral("%1|0.0000|0.0000|0.0000|0.0000|000001").arg(inativo), QString()},
        {"99999999", QStringLiteral("99999999"), padrao,
         QStringLiteral("Este NCM usará configuração padrão: CST 000 - Tributação integral")},
    };
    for (const Caso& k : casos) {
        digitar(j->edtNCM->CaixaCodigo(), QString::fromLatin1(k.digitado));
        EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ID_NCM")).asString(), k.gravado) << k.digitado;
        EXPECT_EQ(reforma(), k.valores) << k.digitado;
        if (!k.rotulo.isEmpty())
            EXPECT_EQ(j->lblReformaInfo->text(), k.rotulo) << k.digitado;
    }
    // Ticking keeps the values the product has and opens them to the user.
    j->pgDetalhes->setCurrentWidget(j->TabReforma);
    j->chkReformaPersonalizada->setFocus();
    QTest::keyClick(j->chkReformaPersonalizada, Qt::Key_Space);
    EXPECT_TRUE(j->cbCSTIBSCBS->isEnabled());
    EXPECT_FALSE(j->edtAliqCBS->isReadOnly());
    EXPECT_EQ(reforma(), padrao);
    EXPECT_EQ(j->edtAliqCBS->text(), QStringLiteral("0,9000"));
    digitar(j->edtAliqCBS, QStringLiteral("1,5"));
    // A personalised product keeps its own values when its NCM changes.
    digitar(j->edtNCM->CaixaCodigo(), QStringLiteral("22021000"));
    EXPECT_EQ(reforma(), QStringLiteral("1|0.1000|0.0000|1.5000|0.0000|"));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT REFORMA_PERSONALIZADA || '|' || CUSTOM_ID_CST_IBS_CBS || '|' || CUSTOM_ALIQ_CBS "
                                   "FROM CAD_PRODUTOS WHERE ID_NCM = '22021000'")),
              QStringLiteral("SIM|1|1.5000"));

    // A product without its own CST: ticking fills the NCM's settings.
    const int semCST = produto(QStringLiteral("AGUA"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '22021000', REFORMA_PERSONALIZADA = 'NAO' WHERE CODIGO = :P"),
             {{"P", semCST}});
    j->Localizar();
    irPara(j, semCST);
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    EXPECT_TRUE(j->QryCadastro->field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).isNull());
    j->pgDetalhes->setCurrentWidget(j->TabReforma);
    j->chkReformaPersonalizada->setFocus();
    QTest::keyClick(j->chkReformaPersonalizada, Qt::Key_Space);
    EXPECT_EQ(reforma(), QStringLiteral("%1|0.5000|0.2500|0.7500|1.0000|%2").arg(cst200).arg(cclass200));
    cancelar();
}

TEST_F(CadastroProdutos, FotoDoProdutoGravaOCaminhoLimpaEArquivoAusente)
{
    QTemporaryDir pasta;
    const QString primeira = pasta.filePath(QStringLiteral("cafe.png"));
    const QString segunda = pasta.filePath(QStringLiteral("cafe2.png"));
    for (const QString& f : {primeira, segunda}) {
        QImage imagem(20, 20, QImage::Format_RGB32);
        imagem.fill(Qt::darkRed);
        ASSERT_TRUE(imagem.save(f));
    }
    auto* j = abrir();
    // A product not saved yet has nothing to link a picture to.
    tecla(Qt::Key_F2);
    j->btnColocarFoto->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Este Protudo ainda nao esta registrado para vincular foto."));
    cancelar();

    const int p = produto(QStringLiteral("CAFE"));
    j->Localizar();
    irPara(j, p);
    const auto fotos = [&] {
        return valor(QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(MAX(FOTO_PATH), '<nulo>') FROM CAD_PRODUTOS_FOTOS "
                                    "WHERE CODIGO = :P"),
                     {{"P", p}});
    };
    RoteiroModal roteiro;
    for (const QString& f : {primeira, segunda}) {
        roteiro.esperar(QStringLiteral("dlgAbrirFoto"), [f](QWidget* d) {
            auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(nome);
            nome->setFocus();
            nome->selectAll();
            Digitar(f);
            Pressionar(Qt::Key_Return);
        });
        j->btnColocarFoto->click();
        EXPECT_EQ(fotos(), QStringLiteral("1|") + f);
        EXPECT_EQ(j->CaminhoFoto(), f);
        EXPECT_FALSE(j->imgFoto->pixmap().isNull());
    }
    EXPECT_TRUE(roteiro.concluido());

    j->btnLimparFoto->click();
    EXPECT_EQ(fotos(), QStringLiteral("1|<nulo>"));
    EXPECT_TRUE(j->CaminhoFoto().isEmpty());
    EXPECT_TRUE(j->imgFoto->pixmap().isNull());

    // A file that went away: no picture, on the way to editing.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS_FOTOS SET FOTO_PATH = :F WHERE CODIGO = :P"), {{"F", primeira}, {"P", p}});
    QFile::remove(primeira);
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    EXPECT_TRUE(j->CaminhoFoto().isEmpty());
    EXPECT_TRUE(j->imgFoto->pixmap().isNull());
    cancelar();
}

TEST_F(CadastroProdutos, GrupoESubGrupoEscolhidosNoCadastroModal)
{
    executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (31, 'BEBIDAS')"));
    executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (32, 'MERCEARIA')"));
    executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (41, 'CAFES')"));
    auto* j = abrir();
    RoteiroModal roteiro;
    // The clerk searches the register (its list starts empty), leaves the row found selected and
    // closes it with Esc.
    const auto escolher = [](const QString& descricao) {
        return [descricao](QWidget* d) {
            auto* g = static_cast<TfrmBaseCadastro*>(d);
            g->EditPesq->setFocus();
            QTest::keyClicks(g->EditPesq, descricao);
            EXPECT_EQ(g->QryCadastro->model().rowCount(), 1) << descricao.toStdString();
            Pressionar(Qt::Key_Escape);
        };
    };
    novoValido();
    roteiro.esperar(QStringLiteral("FrmCadGrupos"), escolher(QStringLiteral("MERCEARIA")));
    j->btnGrupo->click();
    roteiro.esperar(QStringLiteral("FrmCadSubGrupo"), escolher(QStringLiteral("CAFES")));
    j->btnSubGrupo->click();
    EXPECT_TRUE(j->btnGrupo->isEnabled());
    EXPECT_EQ(j->edtGrupo->Nome(), QStringLiteral("MERCEARIA"));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT GRUPO || '|' || SUBGRUPO FROM CAD_PRODUTOS WHERE DESCRICAO = 'CAFE'")),
              QStringLiteral("32|41"));

    // Browsing: the register opens, the product stays as it is.
    roteiro.esperar(QStringLiteral("FrmCadGrupos"), escolher(QStringLiteral("BEBIDAS")));
    j->btnGrupo->click();
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(valor(QStringLiteral("SELECT GRUPO FROM CAD_PRODUTOS WHERE DESCRICAO = 'CAFE'")), QStringLiteral("32"));
}

} // namespace

// The balance moves only by stock movements and the code is the database's: while a product is
// edited neither field takes a pasted, typed or set value, and the save leaves both columns as
// the movements and the database made them.
TEST_F(CadastroProdutos, RegistroInteiroEstoqueAtualECodigoNuncaDigitados)
{
    const int p = produto(QStringLiteral("CERV"));
    auto* j = abrir();
    j->Localizar();
    tecla(Qt::Key_F3);
    ASSERT_TRUE(j->QryCadastro->isEditing());

    for (QLineEdit* campo : {static_cast<QLineEdit*>(j->edtEstoqueAtual), static_cast<QLineEdit*>(j->edtCodigo)}) {
        EXPECT_TRUE(campo->isReadOnly()) << campo->objectName().toStdString();
        QApplication::clipboard()->setText(QStringLiteral("999"));
        campo->setFocus();
        campo->selectAll();
        campo->paste();
        QTest::keyClicks(campo, QStringLiteral("5"));
        QTest::keyClick(campo, Qt::Key_Tab);
        EXPECT_TRUE(campo->isReadOnly()) << campo->objectName().toStdString();
    }
    // The fields' own setters refuse as well, and so does the record's.
    EXPECT_FALSE(j->edtEstoqueAtual->Ligacao().Gravar(QVariant::fromValue(Currency(999))));
    EXPECT_FALSE(j->edtCodigo->Ligacao().Gravar(QStringLiteral("999")));
    EXPECT_THROW(j->QryCadastro->setValue(QStringLiteral("ESTOQUESALDO"), 999), InvalidOperationError);
    EXPECT_THROW(j->QryCadastro->setValue(QStringLiteral("CODIGO"), 999), InvalidOperationError);

    // Meanwhile a sale at the counter moved the balance.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 7 WHERE CODIGO = :P"), {{"P", p}});
    digitar(j->edtDescricao, QStringLiteral("cerveja lata"));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(j->QryCadastro->isEditing()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO || '|' || DESCRICAO || '|' || ESTOQUESALDO FROM CAD_PRODUTOS "
                                   "WHERE REFERENCIA = 'CERV'")),
              QStringLiteral("%1|CERVEJA LATA|7.0000").arg(p));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("1"));
    // The list shows the balance as stored.
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ESTOQUESALDO")).asCurrency(), Currency(7));
}
