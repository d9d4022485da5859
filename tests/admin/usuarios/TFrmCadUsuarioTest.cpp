// The users register and its rights editor: the password rules, the window driven by keys and
// clicks, and the rights acts on a test database, with the login reading what they wrote.

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "admin/FormulariosAdmin.h"
#include "admin/usuarios/TFrmCadUsuario.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/usuarios/TPermissoesUsuario.h"
#include "core/usuarios/TRegrasUsuario.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"

namespace {

class Usuarios : public CadastroTesteBase
{
protected:
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        TSenhaUsuario::DefinirIteracoes(1000);
        // The fixture's users have fixed codes; new ones come after them.
        executar(QStringLiteral("ALTER TABLE CAD_USUARIO ALTER CODIGO RESTART WITH 100"));
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        inserirUsuario(20, QStringLiteral("ANA"), QStringLiteral("OPERADOR"), 1);
        inserirUsuario(21, QStringLiteral("BRUNO"), QStringLiteral("OPERADOR"), 1);
        inserirUsuario(22, QStringLiteral("CHEFIA"), QStringLiteral("GERENTE"), 1);
        entrarComoAdministrador();
        empresa.DefinirEmpresaAtiva(1);
        tela.clear();
    }
    void TearDown() override
    {
        delete janela.data();
        TSenhaUsuario::DefinirIteracoes(0);
    }

    int formulario(const char* nome)
    {
        return valor(QStringLiteral("SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :N"),
                     {{"N", QString::fromLatin1(nome)}})
            .toInt();
    }
    int contar(const QString& sql, Valores v = {}) { return valor(sql, v).toInt(); }
    int linhas(int idUsuario) { return contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :U"), {{"U", idUsuario}}); }
    QString flag(int idUsuario, int form, const char* coluna, int empresaId = 1)
    {
        return valor(QStringLiteral("SELECT ") + QLatin1String(coluna) +
                         QStringLiteral(" FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :U AND IDFORMULARIO = :F AND "
                                        "IDEMPRESA = :E AND STATUS_PERMISSAO = 'ATIVA' AND DATA_FIM IS NULL"),
                     {{"U", idUsuario}, {"F", form}, {"E", empresaId}});
    }
    QStringList textos() const
    {
        QStringList r;
        // Without the user's name the message service puts in front.
        for (const RecordingPresenter::Call& c : tela.messages())
            r.append(c.text.mid(c.text.indexOf(QStringLiteral(", \r\n")) < 0 ? 0 : c.text.indexOf(QStringLiteral(", \r\n")) + 4));
        return r;
    }

    TFrmCadUsuario* abrir()
    {
        auto* j = static_cast<TFrmCadUsuario*>(CriarFrmCadUsuario(nullptr));
        janela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        j->Logica().DefinirPesquisa(QStringLiteral("%"), 2);
        j->Logica().Localizar();
        return j;
    }
    void selecionar(int codigo)
    {
        EditBuffer& b = *janela->QryCadastro;
        for (int i = 0; i < b.rowCount(); ++i) {
            b.setCurrentRow(i);
            if (b.field(QStringLiteral("CODIGO")).asInteger() == codigo)
                return;
        }
        ADD_FAILURE() << "sem o usuário " << codigo;
    }
    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : janela.data(), k);
        QCoreApplication::processEvents();
    }
    // The node of a window's title, or of one of its rights (1 to 4).
    QTreeWidgetItem* no(const QString& titulo, int direito = 0)
    {
        const auto achados = janela->TreeViewPermissoes->findItems(TPermissoesUsuario::TextoJanela(titulo),
                                                                   Qt::MatchExactly | Qt::MatchRecursive);
        if (achados.isEmpty())
            return nullptr;
        return direito == 0 ? achados.first() : achados.first()->child(direito - 1);
    }

    QPointer<TFrmCadUsuario> janela;
};

TEST(RegrasUsuario, ChecksInTheRegistersOrderAndKeepsAnUntypedPassword)
{
    struct Caso
    {
        const char* usuario;
        const char* senha;
        const char* confirma;
        bool novo;
        const char* mensagem;  // "" valid
        bool foco;
        bool grava;
    };
    const Caso casos[] = {
        {" ", "A", "A", true, "Digite o usuário!", false, false},
        {"MARIA", " ", "A", true, "Digite a senha!", false, false},
        {"MARIA", "A", " ", true, "confirme a senha!", false, false},
        {"MARIA", "A", "B", true, "Senhas são diferentes!\r\nSenhas devem ser iguais!", true, false},
        {"MARIA", "", "", true, "Digite a senha!", false, false},
        {"MARIA", "", "", false, "", false, false},
        {"MARIA", "NOVA", "", false, "confirme a senha!", false, false},
        {"MARIA", "NOVA", "NOVA", false, "", false, true},
        {"MARIA", "NOVA", "NOVA", true, "", false, true},
    };
    for (const Caso& k : casos) {
        const TValidacaoUsuario r = TRegrasUsuario::Validar(QString::fromUtf8(k.usuario), QString::fromUtf8(k.senha),
                                                            QString::fromUtf8(k.confirma), k.novo);
        EXPECT_EQ(r.Valido, QByteArray(k.mensagem).isEmpty()) << k.mensagem;
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(k.mensagem));
        EXPECT_EQ(r.FocoSenha, k.foco) << k.mensagem;
        EXPECT_EQ(r.GravarSenha, k.grava) << k.mensagem;
    }
}

TEST_F(Usuarios, ANewUserIsSavedWithAHashOfTheCapitalsAndAnEditWithoutPasswordKeepsIt)
{
    abrir();
    janela->btnNovoClick();
    ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    janela->EditNome->setFocus();
    QTest::keyClicks(janela->EditNome, QStringLiteral("maria souza"));
    QTest::keyClicks(janela->EditUsuario, QStringLiteral("maria"));
    // The four checks, each its own message alone, the record still being inserted.
    janela->EditSenha->setFocus();
    QTest::keyClicks(janela->EditSenha, QStringLiteral("segredo1"));
    QTest::keyClicks(janela->EditSenhaConfirma, QStringLiteral("segredo2"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!")});
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(QApplication::focusWidget(), janela->EditSenha);
    EXPECT_EQ(janela->EditSenha->text(), QStringLiteral("SEGREDO1"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), 5);

    janela->EditSenhaConfirma->clear();
    QTest::keyClicks(janela->EditSenhaConfirma, QStringLiteral("segredo1"));
    tela.clear();
    janela->btnSalvarClick();
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << textos().join(u'|').toStdString();
    const QString codigo = valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE USERNAME = 'MARIA'"));
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", codigo.toInt()}}),
              QStringLiteral("MARIA SOUZA"));
    const QString senha = valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", codigo.toInt()}});
    EXPECT_TRUE(senha.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("SEGREDO1"), senha).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("segredo1"), senha).Confere);

    // Edited with both edits empty: the name changes, the password stays.
    janela->Logica().Localizar();
    selecionar(codigo.toInt());
    janela->btnEditarClick();
    EXPECT_TRUE(janela->EditSenha->text().isEmpty());
    janela->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("MARIA S."));
    janela->btnSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", codigo.toInt()}}), senha);

    // The same login in other letters is refused with nothing written.
    tela.clear();
    janela->btnNovoClick();
    janela->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("OUTRA"));
    janela->QryCadastro->setValue(QStringLiteral("USERNAME"), QStringLiteral("maria"));
    janela->EditSenha->setText(QStringLiteral("X"));
    janela->EditSenhaConfirma->setText(QStringLiteral("X"));
    janela->btnSalvarClick();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Já existe um usuário com o login \"maria\"!")});
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), 6);
}

TEST_F(Usuarios, OneRightIsGrantedAndRemovedAndAnUnsavedUserIsAskedFor)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    EXPECT_TRUE(p.AlternarPermissao(20, 1, clientes, 2));
    EXPECT_EQ(flag(20, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("SIM"));
    for (const char* c : {"PERMISSAO_VISUALIZAR", "PERMISSAO_EDITAR", "PERMISSAO_EXCLUIR"})
        EXPECT_EQ(flag(20, clientes, c), QStringLiteral("NAO")) << c;
    EXPECT_TRUE(p.AlternarPermissao(20, 1, clientes, 2));
    EXPECT_EQ(flag(20, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("NAO"));
    EXPECT_EQ(linhas(20), 1);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Permissão \"Incluir\" CONCEDIDA com sucesso!"),
                                     QStringLiteral("Permissão \"Incluir\" REMOVIDA com sucesso!")}));
    tela.clear();
    EXPECT_FALSE(p.AlternarPermissao(-1, 1, clientes, 2));
    EXPECT_FALSE(p.AlternarCategoria(0, 1, QStringLiteral("Cadastros")));
    EXPECT_EQ(textos(), QStringList(2, QStringLiteral("Selecione um usuário primeiro!")));
}

TEST_F(Usuarios, WindowsAndCategoriesAreGrantedAndRemovedWithinTheirUserCompanyAndCategory)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int janelasCadastros =
        contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE CATEGORIA = 'Cadastros'"));
    ASSERT_GT(janelasCadastros, 2);
    const int produtos = formulario("FrmCadFornecedor");
    // Rows that must survive: another category, another user, another company.
    p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Estoque"), true);
    p.AplicarPermissoesCategoria(21, 1, QStringLiteral("Cadastros"), true);
    p.AplicarPermissoesCategoria(20, 2, QStringLiteral("Cadastros"), true);
    const int antes = contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO"));

    tela.answer(true);
    EXPECT_TRUE(p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Concessão em Massa"));
    p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Cadastros"), true);
    const QString cadastros20 = QStringLiteral(
        "SELECT COUNT(*) FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO "
        "WHERE P.IDUSUARIO = 20 AND P.IDEMPRESA = 1 AND F.CATEGORIA = 'Cadastros' AND P.PERMISSAO_EXCLUIR = 'SIM'");
    EXPECT_EQ(contar(cadastros20), janelasCadastros);

    tela.answer(true);
    EXPECT_TRUE(p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")));
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Deseja REMOVER todas as permissões da categoria \"Cadastros\"?")));
    EXPECT_EQ(contar(cadastros20), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), antes);

    // One window: granted whole, then removed; a No changes nothing.
    tela.answer(false);
    EXPECT_FALSE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Concessão"));
    tela.answer(true);
    EXPECT_TRUE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_EQ(flag(20, produtos, "PERMISSAO_EDITAR"), QStringLiteral("SIM"));
    tela.answer(true);
    EXPECT_TRUE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Deseja REMOVER todas as permissões do formulário \"Fornecedores\"?")));
    EXPECT_TRUE(flag(20, produtos, "PERMISSAO_EDITAR").isEmpty());
}

TEST_F(Usuarios, AllRightsButtonsTouchOnlyExistingRowsAndRegisteringCoversActiveWindows)
{
    TPermissoesUsuario p(dm.DBConexao);
    EXPECT_TRUE(p.AtualizarTodasPermissoes(20, QStringLiteral("SIM")));
    EXPECT_EQ(linhas(20), 0);

    const int inativa = formulario("FrmCadTabelaNCM");
    executar(QStringLiteral("UPDATE FORMULARIO SET STATUS_FORMULARIO = 'INATIVO' WHERE IDFORMULARIO = :F"), {{"F", inativa}});
    const int clientes = formulario("FrmCadClientes");
    p.AlternarPermissao(20, 1, clientes, 1);
    EXPECT_TRUE(p.CadastrarPermissoes(20, 1));
    const int ativas = contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE STATUS_FORMULARIO = 'ATIVO'"));
    EXPECT_EQ(linhas(20), ativas);
    EXPECT_TRUE(flag(20, inativa, "PERMISSAO_VISUALIZAR").isEmpty());
    // The row that existed keeps its flags.
    EXPECT_EQ(flag(20, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("NAO"));
    EXPECT_TRUE(p.CadastrarPermissoes(20, 1));
    EXPECT_EQ(linhas(20), ativas);

    // "Bloquear Tudo" in every company.
    p.AlternarPermissao(20, 2, clientes, 3);
    EXPECT_TRUE(p.AtualizarTodasPermissoes(20, QStringLiteral("NAO")));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 20 AND "
                                    "(PERMISSAO_VISUALIZAR = 'SIM' OR PERMISSAO_EDITAR = 'SIM')")),
              0);
}

TEST_F(Usuarios, AnExpiredRowIsNotShownNorInTheWayAndRightsReachTheLoginOfTheirCompanyOnly)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    const int fornecedor = formulario("FrmCadFornecedor");
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, "
                            "PERMISSAO_INCLUIR, DATA_FIM) VALUES (20, 1, :F, 'SIM', 'SIM', DATEADD(-1 DAY TO CURRENT_DATE))"),
             {{"F", clientes}});
    const auto direitos = [&](int form) {
        for (const TCategoriaDireitos& c : p.CarregarArvore(20, 1))
            for (const TDireitosJanela& j : c.Janelas)
                if (j.IDFORMULARIO == form)
                    return j.Direitos;
        return std::array<bool, 4>{true, true, true, true};
    };
    EXPECT_EQ(direitos(clientes), (std::array<bool, 4>{}));
    EXPECT_FALSE(p.CategoriaTemPermissoes(20, 1, QStringLiteral("Cadastros")));
    EXPECT_TRUE(p.AlternarPermissao(20, 1, clientes, 1));
    EXPECT_EQ(textos().last(), QStringLiteral("Permissão \"Visualizar\" CONCEDIDA com sucesso!"));
    EXPECT_EQ(direitos(clientes), (std::array<bool, 4>{true, false, false, false}));
    // One window, one node.
    int vezes = 0;
    for (const TCategoriaDireitos& c : p.CarregarArvore(20, 1))
        for (const TDireitosJanela& j : c.Janelas)
            vezes += j.IDFORMULARIO == clientes;
    EXPECT_EQ(vezes, 1);

    // Granted under company 2: the login reads the user's own company (1).
    p.AlternarPermissao(20, 2, fornecedor, 1);
    TSessaoUsuario& sessao = usuario;
    sessao.EncerrarSessao();
    sessao.IniciarSessao(20, QStringLiteral("ANA"), QStringLiteral("ana"));
    EXPECT_TRUE(sessao.TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_VISUALIZAR")));
    EXPECT_FALSE(sessao.TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_INCLUIR")));
    EXPECT_FALSE(sessao.TemPermissao(QStringLiteral("FrmCadFornecedor"), QStringLiteral("PODE_VISUALIZAR")));
}

TEST_F(Usuarios, TheTreeFollowsTheUserEditedAndActsOnTheItemAreaEnterAndSpace)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    p.AlternarPermissao(21, 1, clientes, 4);
    tela.clear();
    abrir();
    selecionar(20);
    janela->btnEditarClick();
    QTest::keyClicks(janela->EditSenha, QStringLiteral("abc"));
    ASSERT_NE(no(QStringLiteral("Clientes"), 4), nullptr);
    EXPECT_EQ(no(QStringLiteral("Clientes"), 4)->text(0), QStringLiteral("☐ Excluir"));
    EXPECT_TRUE(no(QStringLiteral("Clientes"))->parent()->isExpanded());
    EXPECT_FALSE(no(QStringLiteral("Clientes"))->isExpanded());
    tela.answer(true);
    janela->btnCancelarClick();
    // F3 on B: B's rights and empty password edits.
    selecionar(21);
    janela->JvDBGrid1->setFocus();
    tecla(Qt::Key_F3);
    ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    EXPECT_TRUE(janela->EditSenha->text().isEmpty());
    EXPECT_EQ(no(QStringLiteral("Clientes"), 4)->text(0), QStringLiteral("☑ Excluir"));

    // A click on the text of "Incluir" toggles it; a click on the expand button does not.
    QTreeWidget* arvore = janela->TreeViewPermissoes;
    no(QStringLiteral("Clientes"))->setExpanded(true);
    QTreeWidgetItem* incluir = no(QStringLiteral("Clientes"), 2);
    arvore->scrollToItem(incluir);
    QCoreApplication::processEvents();
    QRect area = arvore->visualItemRect(incluir);
    tela.clear();
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, area.center());
    EXPECT_EQ(flag(21, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("SIM"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Permissão \"Incluir\" CONCEDIDA com sucesso!")});
    ASSERT_NE(arvore->currentItem(), nullptr);
    EXPECT_EQ(arvore->currentItem()->text(0), TPermissoesUsuario::TextoJanela(QStringLiteral("Clientes")));
    QTreeWidgetItem* janelaClientes = no(QStringLiteral("Clientes"));
    arvore->scrollToItem(janelaClientes);
    QCoreApplication::processEvents();
    const QRect linha = arvore->visualItemRect(janelaClientes);
    tela.clear();
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, QPoint(linha.left() - 8, linha.center().y()));
    EXPECT_TRUE(textos().isEmpty());
    // Space on a selected right.
    arvore->setCurrentItem(no(QStringLiteral("Clientes"), 2));
    arvore->setFocus();
    QTest::keyClick(arvore, Qt::Key_Space);
    EXPECT_EQ(flag(21, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("NAO"));
    // Enter on a category asks about it.
    QTreeWidgetItem* categoria = no(QStringLiteral("Clientes"))->parent();
    arvore->setCurrentItem(categoria);
    tela.answer(false);
    QTest::keyClick(arvore, Qt::Key_Return);
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Remoção em Massa"));
}

TEST_F(Usuarios, OnlyAnAdministratorOpensTheWindowsOrActsEvenWhenNamedChefia)
{
    const int clientes = formulario("FrmCadClientes");
    for (int codigo : {5, 22}) {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(codigo, codigo == 22 ? QStringLiteral("CHEFIA") : QStringLiteral("BALCAO"),
                              codigo == 22 ? QStringLiteral("chefia") : QStringLiteral("balcao"));
        EXPECT_FALSE(TfrmUniversal::TemPermissaoCodigo(QString(), QStringLiteral("VISUALIZAR")));
        TPermissoesUsuario p(dm.DBConexao);
        tela.clear();
        const std::function<bool()> atos[] = {
            [&] { return p.AlternarPermissao(20, 1, clientes, 1); },
            [&] { return p.AlternarFormulario(20, 1, clientes, QStringLiteral("Clientes")); },
            [&] { return p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")); },
            [&] { return p.AtualizarTodasPermissoes(20, QStringLiteral("SIM")); },
            [&] { return p.CadastrarPermissoes(20, 1); },
        };
        for (const auto& ato : atos)
            EXPECT_FALSE(ato());
        p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Cadastros"), true);
        EXPECT_EQ(linhas(20), 0);
        EXPECT_EQ(tela.messages().size(), 6);
        for (const RecordingPresenter::Call& c : tela.messages())
            EXPECT_TRUE(c.text.endsWith(QStringLiteral("Somente um administrador pode alterar usuários e permissões.")));
    }
}

} // namespace
