// The users register and its rights editor: the password rules, the window driven by keys and
// clicks, and the rights acts on a test database, with the login reading what they wrote.

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "admin/FormulariosAdmin.h"
#include "admin/usuarios/TFrmCadUsuario.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TFrmCadAdministrador.h"
#include "core/TInfFile.h"
#include "core/TfrmLogin.h"
#include "core/usuarios/TGravacaoDireitos.h"
#include "core/usuarios/TPermissoesUsuario.h"
#include "core/usuarios/TRegrasUsuario.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "platform/paths/DataRoot.h"
#include "tests/admin/usuarios/RecusasAdministrador.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"

namespace {

// Base fixture for the register tests. SetUp builds on the catalogue fixture, adds company 2 and
// users 20, 21 and 22, logs in as an administrator with company 1 active, and clears the recorded
// messages. Each test therefore starts with no messages, and the tree acts are allowed because an
// administrator is logged in.
class Usuarios : public CadastroTesteBase
{
protected:
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        // The password hash iteration count is set for every test here and put back to 0 in
        // TearDown. The hashes these tests write and check are made with this count.
        TSenhaUsuario::DefinirIteracoes(1000);
        // The fixture's users have fixed codes; new ones come after them.
        executar(QStringLiteral("ALTER TABLE CAD_USUARIO ALTER CODIGO RESTART WITH 100"));
        // Company 2 lets the rights tests show that rows of one company leave the other company's
        // rows alone.
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        // Users 20 and 21 are operators and the usual subjects of the rights acts. User 22 is a
        // manager named CHEFIA, which the administrator check must still refuse.
        inserirUsuario(20, QStringLiteral("ANA"), QStringLiteral("OPERADOR"), 1);
        inserirUsuario(21, QStringLiteral("BRUNO"), QStringLiteral("OPERADOR"), 1);
        inserirUsuario(22, QStringLiteral("CHEFIA"), QStringLiteral("GERENTE"), 1);
        // Logging in comes before the active company is set, and the messages are cleared last.
        // This keeps anything said during setup out of textos().
        entrarComoAdministrador();
        empresa.DefinirEmpresaAtiva(1);
        tela.clear();
    }
    void TearDown() override
    {
        // The QPointer is null once the window has been destroyed, and deleting a null pointer
        // does nothing. So this only deletes a window that is still alive. Tests that reopen the
        // window in another company delete it the same way.
        delete janela.data();
        TSenhaUsuario::DefinirIteracoes(0);
    }

    // Looks up a window's IDFORMULARIO by its NOME_FORMULARIO. If no window has that name, the
    // empty value converts to 0.
    int formulario(const char* nome)
    {
        return valor(QStringLiteral("SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :N"),
                     {{"N", QString::fromLatin1(nome)}})
            .toInt();
    }
    // Converts the first field of the query's first row to an int. It is used with COUNT(*)
    // queries.
    int contar(const QString& sql, Valores v = {}) { return valor(sql, v).toInt(); }
    // Counts every PERMISSAO_USUARIO row of the user: any company, any status, with or without
    // DATA_FIM. A result of 0 means nothing at all was written for him.
    int linhas(int idUsuario) { return contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :U"), {{"U", idUsuario}}); }
    // Reads one right column from the row in force: STATUS_PERMISSAO 'ATIVA' with DATA_FIM null,
    // for that user, window and company. An empty string means no such row, and the tests use that
    // to show a row was deleted. The column name is pasted into the SQL, so only literal column
    // names are passed.
    QString flag(int idUsuario, int form, const char* coluna, int empresaId = 1)
    {
        return valor(QStringLiteral("SELECT ") + QLatin1String(coluna) +
                         QStringLiteral(" FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :U AND IDFORMULARIO = :F AND "
                                        "IDEMPRESA = :E AND STATUS_PERMISSAO = 'ATIVA' AND DATA_FIM IS NULL"),
                     {{"U", idUsuario}, {"F", form}, {"E", empresaId}});
    }
    // Collects the texts of the recorded messages, in order, without the user's-name prefix.
    QStringList textos() const
    {
        QStringList r;
        // Without the user's name the message service puts in front.
        for (const RecordingPresenter::Call& c : tela.messages())
            r.append(c.text.mid(c.text.indexOf(QStringLiteral(", \r\n")) < 0 ? 0 : c.text.indexOf(QStringLiteral(", \r\n")) + 4));
        return r;
    }

    // Creates the users window, shows it and makes it the active window, so that focus and key
    // clicks reach its widgets. It then runs a '%' search so the grid holds the users before any
    // selecionar call.
    TFrmCadUsuario* abrir()
    {
        // The static_cast relies on CriarFrmCadUsuario returning a TFrmCadUsuario.
        auto* j = static_cast<TFrmCadUsuario*>(CriarFrmCadUsuario(nullptr));
        janela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        j->Logica().DefinirPesquisa(QStringLiteral("%"), 2);
        j->Logica().Localizar();
        return j;
    }
    // Moves the grid's current row to the user with that CODIGO. The search is the linear walk
    // over the loaded rows. ADD_FAILURE does not stop the test, so if the user is missing the
    // current row stays on the last row.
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
    // Sends the key to whichever widget has focus, or to the window if none has. processEvents
    // then runs any queued handlers, so the state is settled before the next assertion reads it.
    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : janela.data(), k);
        QCoreApplication::processEvents();
    }
    // The node of a window's title, or of one of its rights (1 to 9).
    QTreeWidgetItem* no(const QString& titulo, int direito = 0)
    {
        // Matches the window node by its exact label at any depth and takes the first match.
        // Rights are the window node's children in order, so right 2 is child(1). If there is no
        // match the result is nullptr, and Qt's child() also gives nullptr when the index is out
        // of range.
        const auto achados = janela->TreeViewPermissoes->findItems(TPermissoesUsuario::TextoJanela(titulo),
                                                                   Qt::MatchExactly | Qt::MatchRecursive);
        if (achados.isEmpty())
            return nullptr;
        return direito == 0 ? achados.first() : achados.first()->child(direito - 1);
    }

    // A guarded pointer: it becomes null when the window is destroyed, which is why TearDown and
    // novoUsuario can test it.
    QPointer<TFrmCadUsuario> janela;
};

// Runs TRegrasUsuario::Validar through a table of inputs. The rows show the order of the checks:
// login, password, confirmation, then equality. A blank " " counts as empty. In an edit, two empty
// password fields are valid but GravarSenha stays false, so the stored hash is kept. A new user
// with empty fields is refused.
TEST(RegrasUsuario, ChecksInTheRegistersOrderAndKeepsAnUntypedPassword)
{
    struct Caso
    {
        const char* usuario;
        const char* senha;
        const char* confirma;
        bool novo;
        const char* mensagem;  // "" valid
        // True only when the password edit should take the focus. In the table that is only the
        // mismatch row.
        bool foco;
        // Whether a new password hash is to be written. It is true only for a valid row where a
        // password was typed.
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
        // Valido is expected exactly when the row's message is empty, so each row checks both the
        // verdict and the text.
        EXPECT_EQ(r.Valido, QByteArray(k.mensagem).isEmpty()) << k.mensagem;
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(k.mensagem));
        EXPECT_EQ(r.FocoSenha, k.foco) << k.mensagem;
        EXPECT_EQ(r.GravarSenha, k.grava) << k.mensagem;
    }
}

// Covers the inclusion path through the window: a mismatch refusal, a save, an edit that keeps the
// password, and a duplicate login in other letters.
TEST_F(Usuarios, ANewUserIsSavedWithAHashOfThePasswordAsTypedAndAnEditWithoutPasswordKeepsIt)
{
    abrir();
    janela->btnNovoClick();
    // btnNovoClick must put the window into inclusion. The key clicks below only edit a record
    // that is in that state.
    ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    janela->EditNome->setFocus();
    // The name and login are typed in lower case but are read back as "MARIA SOUZA" and USERNAME
    // 'MARIA' after the save. The password, by contrast, keeps its case, as checked at the hash.
    QTest::keyClicks(janela->EditNome, QStringLiteral("maria souza"));
    QTest::keyClicks(janela->EditUsuario, QStringLiteral("maria"));
    // The four checks, each its own message alone, the record still being inserted.
    janela->EditSenha->setFocus();
    QTest::keyClicks(janela->EditSenha, QStringLiteral("segredo1"));
    QTest::keyClicks(janela->EditSenhaConfirma, QStringLiteral("segredo2"));
    // F5 saves. Here the mismatch must leave the record still being inserted, put the focus on
    // EditSenha, keep the typed text, and insert no row.
    tecla(Qt::Key_F5);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!")});
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(QApplication::focusWidget(), janela->EditSenha);
    EXPECT_EQ(janela->EditSenha->text(), QStringLiteral("segredo1"));
    // Five users exist before the save, counting the fixtures' users and the three added in SetUp.
    // The count stays 5 because the refusal wrote nothing.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), 5);

    janela->EditSenhaConfirma->clear();
    QTest::keyClicks(janela->EditSenhaConfirma, QStringLiteral("segredo1"));
    tela.clear();
    janela->btnSalvarClick();
    // On failure, the joined messages are printed, so the reason the save did not reach navigation
    // shows in the report.
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << textos().join(u'|').toStdString();
    const QString codigo = valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE USERNAME = 'MARIA'"));
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", codigo.toInt()}}),
              QStringLiteral("MARIA SOUZA"));
    const QString senha = valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", codigo.toInt()}});
    // The stored password is a PBKDF2-SHA256 hash string and not the typed text. Only the exact
    // letters "segredo1" verify against it, not "SEGREDO1".
    EXPECT_TRUE(senha.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("segredo1"), senha).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("SEGREDO1"), senha).Confere);

    // Edited with both edits empty: the name changes, the password stays.
    janela->Logica().Localizar();
    selecionar(codigo.toInt());
    janela->btnEditarClick();
    // Editing shows empty password edits. Saving with both empty keeps the old hash, matching the
    // non-new row of the rules table.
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
    // "maria" collides with the stored 'MARIA', so the login comparison ignores case. The window
    // stays in inclusion, and the count is 6: the five users plus the one saved above.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Já existe um usuário com o login \"maria\"!")});
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), 6);
}

// AlternarPermissao toggles one right, numbered as in the tree, where 2 is Incluir.
TEST_F(Usuarios, OneRightIsGrantedAndRemovedAndAnUnsavedUserIsAskedFor)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    // The first toggle creates the row in force with only INCLUIR 'SIM' and the other rights
    // 'NAO'. The second toggle sets it back to 'NAO' on the same row, so one row remains.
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
    // A user id of -1, or 0 for a category, means no user is selected. Both calls return false and
    // each says "Selecione um usuário primeiro!".
    EXPECT_FALSE(p.AlternarPermissao(-1, 1, clientes, 2));
    EXPECT_FALSE(p.AlternarCategoria(0, 1, QStringLiteral("Cadastros")));
    EXPECT_EQ(textos(), QStringList(2, QStringLiteral("Selecione um usuário primeiro!")));
}

// Window and category acts on user 20 in company 1. The rows set up first, for another category,
// another user and another company, must survive.
TEST_F(Usuarios, WindowsAndCategoriesAreGrantedAndRemovedWithinTheirUserCompanyAndCategory)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int janelasCadastros =
        contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE CATEGORIA = 'Cadastros'"));
    // More than two windows are needed so that a category grant is told apart from a single
    // window's grant.
    ASSERT_GT(janelasCadastros, 2);
    const int produtos = formulario("FrmCadFornecedor");
    // Rows that must survive: another category, another user, another company.
    p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Estoque"), true);
    p.AplicarPermissoesCategoria(21, 1, QStringLiteral("Cadastros"), true);
    p.AplicarPermissoesCategoria(20, 2, QStringLiteral("Cadastros"), true);
    const int antes = contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO"));

    // tela.answer queues the reply to the next confirmation, so AlternarCategoria proceeds without
    // a real dialog.
    tela.answer(true);
    EXPECT_TRUE(p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")));
    // No rights are held yet in "Cadastros", so the toggle asks to grant ("Confirmar Concessão em
    // Massa") rather than to remove.
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Concessão em Massa"));
    p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Cadastros"), true);
    const QString cadastros20 = QStringLiteral(
        "SELECT COUNT(*) FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO "
        "WHERE P.IDUSUARIO = 20 AND P.IDEMPRESA = 1 AND F.CATEGORIA = 'Cadastros' AND P.PERMISSAO_EXCLUIR = 'SIM'");
    // Every window of the category ends with EXCLUIR 'SIM'. So the mass grant covers all nine
    // rights, not only viewing.
    EXPECT_EQ(contar(cadastros20), janelasCadastros);

    tela.answer(true);
    EXPECT_TRUE(p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")));
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Deseja REMOVER todas as permissões da categoria \"Cadastros\"?")));
    EXPECT_EQ(contar(cadastros20), 0);
    // The total equals the count taken before the grant. So the removal deletes user 20's
    // company-1 "Cadastros" rows, rather than only setting them to 'NAO'.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), antes);

    // One window: granted whole, then removed; a No changes nothing.
    tela.answer(false);
    // Answering No makes the act return false, and nothing is granted.
    EXPECT_FALSE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Concessão"));
    tela.answer(true);
    EXPECT_TRUE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_EQ(flag(20, produtos, "PERMISSAO_EDITAR"), QStringLiteral("SIM"));
    tela.answer(true);
    EXPECT_TRUE(p.AlternarFormulario(20, 1, produtos, QStringLiteral("Fornecedores")));
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Deseja REMOVER todas as permissões do formulário \"Fornecedores\"?")));
    // After the window's rights are removed whole, flag() finds no row in force, so the row was
    // deleted.
    EXPECT_TRUE(flag(20, produtos, "PERMISSAO_EDITAR").isEmpty());
}

// Bulk buttons and CadastrarPermissoes. The bulk update only changes existing rows.
// CadastrarPermissoes adds a row for each active window that is missing one.
TEST_F(Usuarios, AllRightsButtonsTouchOnlyExistingRowsAndRegisteringCoversActiveWindows)
{
    TPermissoesUsuario p(dm.DBConexao);
    // User 20 has no rows yet. The update reports success but creates none.
    EXPECT_TRUE(p.AtualizarTodasPermissoes(20, 1, QStringLiteral("SIM")));
    EXPECT_EQ(linhas(20), 0);

    const int inativa = formulario("FrmCadTabelaNCM");
    // One window is made inactive so that the registration can be seen to skip it.
    executar(QStringLiteral("UPDATE FORMULARIO SET STATUS_FORMULARIO = 'INATIVO' WHERE IDFORMULARIO = :F"), {{"F", inativa}});
    const int clientes = formulario("FrmCadClientes");
    // Right 1 (Visualizar) is granted first, so Clientes already has a row before
    // CadastrarPermissoes runs.
    p.AlternarPermissao(20, 1, clientes, 1);
    EXPECT_TRUE(p.CadastrarPermissoes(20, 1));
    const int ativas = contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE STATUS_FORMULARIO = 'ATIVO'"));
    // One row per active window: the existing Clientes row plus one new row for each other active
    // window. The inactive window has none.
    EXPECT_EQ(linhas(20), ativas);
    EXPECT_TRUE(flag(20, inativa, "PERMISSAO_VISUALIZAR").isEmpty());
    // The row that existed keeps its flags.
    EXPECT_EQ(flag(20, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("NAO"));
    // A second registration adds nothing, because a window that already has a row is skipped.
    EXPECT_TRUE(p.CadastrarPermissoes(20, 1));
    EXPECT_EQ(linhas(20), ativas);

    // "Bloquear Tudo" in the company shown.
    EXPECT_TRUE(p.AtualizarTodasPermissoes(20, 1, QStringLiteral("NAO")));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 20 AND "
                                    "(PERMISSAO_VISUALIZAR = 'SIM' OR PERMISSAO_EDITAR = 'SIM')")),
              0);
}

// A row with DATA_FIM set to yesterday is neither shown nor counted, and it does not stop a new
// grant. Rights are read by the login for the active company.
TEST_F(Usuarios, AnExpiredRowIsNotShownNorInTheWayAndRightsReachTheLoginOfTheirCompanyOnly)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    const int fornecedor = formulario("FrmCadFornecedor");
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, "
                            "PERMISSAO_INCLUIR, DATA_FIM) VALUES (20, 1, :F, 'SIM', 'SIM', DATEADD(-1 DAY TO CURRENT_DATE))"),
             {{"F", clientes}});
    // Returns the nine flags of a window's node in the loaded tree. If the window is absent it
    // returns all true, so an all-false result proves the node is there with no rights.
    const auto direitos = [&](int form) {
        for (const TCategoriaDireitos& c : p.CarregarArvore(20, 1))
            for (const TDireitosJanela& j : c.Janelas)
                if (j.IDFORMULARIO == form)
                    return j.Direitos;
        std::array<bool, QuantidadeDireitos> todos{};
        todos.fill(true);
        return todos;
    };
    // The expired row grants Visualizar and Incluir, yet the node shows none. The category also
    // reports no rights.
    EXPECT_EQ(direitos(clientes), (std::array<bool, QuantidadeDireitos>{}));
    EXPECT_FALSE(p.CategoriaTemPermissoes(20, 1, QStringLiteral("Cadastros")));
    // Granting after the expired row succeeds and says CONCEDIDA. The node then shows only the
    // first right: {true} sets element 0 and leaves the rest false.
    EXPECT_TRUE(p.AlternarPermissao(20, 1, clientes, 1));
    EXPECT_EQ(textos().last(), QStringLiteral("Permissão \"Visualizar\" CONCEDIDA com sucesso!"));
    EXPECT_EQ(direitos(clientes), (std::array<bool, QuantidadeDireitos>{true}));
    // One window, one node.
    int vezes = 0;
    // The window now has an expired row and a row in force, and the tree still holds exactly one
    // node for it.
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

// The rights tree follows the user being edited. Its nodes respond to clicks on the item area, the
// Enter key and the Space key, but not to clicks on the expand indicator.
TEST_F(Usuarios, TheTreeFollowsTheUserEditedAndActsOnTheItemAreaEnterAndSpace)
{
    TPermissoesUsuario p(dm.DBConexao);
    const int clientes = formulario("FrmCadClientes");
    // User 21 holds Excluir (right 4) on Clientes before the window opens, so a mix-up between
    // users 20 and 21 would show in the tree.
    p.AlternarPermissao(21, 1, clientes, 4);
    tela.clear();
    abrir();
    selecionar(20);
    janela->btnEditarClick();
    QTest::keyClicks(janela->EditSenha, QStringLiteral("abc"));
    ASSERT_NE(no(QStringLiteral("Clientes"), 4), nullptr);
    EXPECT_EQ(no(QStringLiteral("Clientes"), 4)->text(0), QStringLiteral("☐ Excluir"));
    // The window's category starts expanded, and the window node itself starts collapsed.
    EXPECT_TRUE(no(QStringLiteral("Clientes"))->parent()->isExpanded());
    EXPECT_FALSE(no(QStringLiteral("Clientes"))->isExpanded());
    // A password was typed, so cancelling asks for confirmation. The queued Yes lets the cancel
    // proceed.
    tela.answer(true);
    janela->btnCancelarClick();
    // F3 on B: B's rights and empty password edits.
    selecionar(21);
    janela->JvDBGrid1->setFocus();
    // F3 on the grid edits user 21. The password edits are empty again, and the tree now shows his
    // Excluir ticked.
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
    // The node's rectangle is taken after scrolling and processEvents, so the click lands on the
    // visible text of "Incluir".
    QRect area = arvore->visualItemRect(incluir);
    tela.clear();
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, area.center());
    EXPECT_EQ(flag(21, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("SIM"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Permissão \"Incluir\" CONCEDIDA com sucesso!")});
    ASSERT_NE(arvore->currentItem(), nullptr);
    // After the click toggles the right, the current item is the Clientes window node.
    EXPECT_EQ(arvore->currentItem()->text(0), TPermissoesUsuario::TextoJanela(QStringLiteral("Clientes")));
    QTreeWidgetItem* janelaClientes = no(QStringLiteral("Clientes"));
    arvore->scrollToItem(janelaClientes);
    QCoreApplication::processEvents();
    const QRect linha = arvore->visualItemRect(janelaClientes);
    tela.clear();
    // 8 pixels left of the window row's rectangle is in the indentation, where the expand
    // indicator sits. That click must toggle nothing, so no message appears.
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, QPoint(linha.left() - 8, linha.center().y()));
    EXPECT_TRUE(textos().isEmpty());
    // Space on a selected right.
    arvore->setCurrentItem(no(QStringLiteral("Clientes"), 2));
    arvore->setFocus();
    QTest::keyClick(arvore, Qt::Key_Space);
    // Space on the selected right toggles it back, to 'NAO' on the same row.
    EXPECT_EQ(flag(21, clientes, "PERMISSAO_INCLUIR"), QStringLiteral("NAO"));
    // Enter on a category asks about it.
    QTreeWidgetItem* categoria = no(QStringLiteral("Clientes"))->parent();
    arvore->setCurrentItem(categoria);
    tela.answer(false);
    QTest::keyClick(arvore, Qt::Key_Return);
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Remoção em Massa"));
}

// Only an administrator may change rights. User 5 and user 22 (the manager named CHEFIA) are each
// refused every act.
TEST_F(Usuarios, OnlyAnAdministratorOpensTheWindowsOrActsEvenWhenNamedChefia)
{
    const int clientes = formulario("FrmCadClientes");
    for (int codigo : {5, 22}) {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(codigo, codigo == 22 ? QStringLiteral("CHEFIA") : QStringLiteral("BALCAO"),
                              codigo == 22 ? QStringLiteral("chefia") : QStringLiteral("balcao"));
        // With an empty window name, the view check answers false for a non-administrator.
        EXPECT_FALSE(TfrmUniversal::TemPermissaoCodigo(QString(), QStringLiteral("VISUALIZAR")));
        TPermissoesUsuario p(dm.DBConexao);
        tela.clear();
        // The five toggling and bulk acts each return false. AplicarPermissoesCategoria returns
        // nothing, so its refusal is seen only in the rows and messages.
        const std::function<bool()> atos[] = {
            [&] { return p.AlternarPermissao(20, 1, clientes, 1); },
            [&] { return p.AlternarFormulario(20, 1, clientes, QStringLiteral("Clientes")); },
            [&] { return p.AlternarCategoria(20, 1, QStringLiteral("Cadastros")); },
            [&] { return p.AtualizarTodasPermissoes(20, 1, QStringLiteral("SIM")); },
            [&] { return p.CadastrarPermissoes(20, 1); },
        };
        for (const auto& ato : atos)
            EXPECT_FALSE(ato());
        p.AplicarPermissoesCategoria(20, 1, QStringLiteral("Cadastros"), true);
        EXPECT_EQ(linhas(20), 0);
        // Six messages: one for each of the five acts plus one for AplicarPermissoesCategoria.
        // Each ends with the administrator-only refusal, and no row was written.
        EXPECT_EQ(tela.messages().size(), 6);
        for (const RecordingPresenter::Call& c : tela.messages())
            EXPECT_TRUE(c.text.endsWith(QStringLiteral("Somente um administrador pode alterar usuários e permissões.")));
    }
}

} // namespace

// ----------------------------------------------------------------------------------------------
// A shop run with cashiers: users made in the editor by keyboard, logged in through the login
// window, their rights, blocks, passwords and companies.

namespace {

// Adds keyboard-driven helpers for creating users, editing them, acting on tree nodes and logging
// in through the real login window.
class OperadorDeCaixa : public Usuarios
{
protected:
    // Typed one character at a time, as a keyboard with those keys would (accents too).
    static void digitar(QWidget* AEdit, const QString& ATexto)
    {
        for (const QChar c : ATexto) {
            // Letter keys take the upper-case key code, as Qt's letter keys do. The event text
            // carries the character itself, so lower case, upper case and accents reach the edit
            // exactly as given.
            const int tecla = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
            // sendEvent delivers each press and release synchronously to the given widget,
            // whichever widget has focus.
            QApplication::sendEvent(AEdit, &press);
            QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
            QApplication::sendEvent(AEdit, &release);
        }
    }
    // A user made by keyboard in "Usuários": F2, name, login, password twice, F5. Its CODIGO.
    int novoUsuario(const QString& nome, const QString& login, const QString& senha)
    {
        // The window is opened only the first time. Later users are created in the same window.
        if (!janela)
            abrir();
        // The grid gets focus so that F2 goes to the window's new-record handling. F5 is sent with
        // the focus in the confirmation edit.
        janela->JvDBGrid1->setFocus();
        tecla(Qt::Key_F2);
        EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
        janela->EditNome->setFocus();
        QTest::keyClicks(janela->EditNome, nome);
        QTest::keyClicks(janela->EditUsuario, login);
        digitar(janela->EditSenha, senha);
        digitar(janela->EditSenhaConfirma, senha);
        janela->EditSenhaConfirma->setFocus();
        tecla(Qt::Key_F5);
        EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << textos().join(u'|').toStdString();
        // The login is looked up ignoring case, since the register stores it in capitals. 0 means
        // no user was saved.
        return valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE UPPER(USERNAME) = UPPER(:U)"), {{"U", login}})
            .toInt();
    }
    // F3 on the user in the grid.
    void editar(int codigo)
    {
        // Reloads the grid first, so users created since the last search can be selected. The
        // ASSERT only leaves this helper, not the calling test.
        janela->Logica().Localizar();
        selecionar(codigo);
        janela->JvDBGrid1->setFocus();
        tecla(Qt::Key_F3);
        ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    }
    // Space on a node of the tree (found again after every rebuild).
    void acionar(QTreeWidgetItem* ANo)
    {
        // Nodes are looked up again before every call, because acting on the tree can rebuild it
        // and leave older item pointers stale.
        ASSERT_NE(ANo, nullptr);
        QTreeWidget* arvore = janela->TreeViewPermissoes;
        arvore->setCurrentItem(ANo);
        arvore->setFocus();
        QTest::keyClick(arvore, Qt::Key_Space);
    }
    QTreeWidgetItem* categoria(const QString& nome)
    {
        // Without MatchRecursive only top-level items match, and the categories are the top-level
        // nodes.
        const auto achados = janela->TreeViewPermissoes->findItems(TPermissoesUsuario::TextoCategoria(nome), Qt::MatchExactly);
        return achados.isEmpty() ? nullptr : achados.first();
    }
    // The login window by keyboard: the company chosen, the user name, Enter, the password,
    // Enter. True when it closed with OK (the user's session then started).
    bool entrar(const QString& login, const QString& senha, int empresaId = 1)
    {
        // A new login dialog is built for each attempt. The company is chosen by its item data,
        // then the login is typed, Enter is pressed, the password is typed, and Enter is pressed
        // again. Accepted means the login succeeded.
        TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
        TfrmLogin j(dm.DBConexao, ini);
        j.show();
        QApplication::setActiveWindow(&j);
        const int indice = j.cbxEmpresa->findData(empresaId);
        // If the company is not in the list, findData gives -1 and the check fails.
        EXPECT_GE(indice, 0);
        j.cbxEmpresa->setCurrentIndex(indice);
        j.edtUsuario->setFocus();
        QTest::keyClicks(j.edtUsuario, login);
        QTest::keyClick(j.edtUsuario, Qt::Key_Return);
        digitar(j.edtSenha, senha);
        QTest::keyClick(j.edtSenha, Qt::Key_Return);
        return j.result() == QDialog::Accepted;
    }
    // The text of the last message, or an empty string when there is none.
    QString ultimo() const { return textos().isEmpty() ? QString() : textos().last(); }
};

// Each of the nine rights of a window is given and withdrawn in the tree, and the user's next
// session answers for exactly that right; a whole category gives all nine.
TEST_F(OperadorDeCaixa, EveryRightAWindowChecksIsGivenAndWithdrawnInTheTree)
{
    struct Direito
    {
        int no;
        const char* rotulo;
        const char* coluna;
        const char* direito;
    };
    // The tree label, the column and the session right name differ for one entry: "Editar" is
    // stored as PERMISSAO_EDITAR and answered as PODE_ALTERAR.
    const Direito direitos[] = {
        {1, "Visualizar", "PERMISSAO_VISUALIZAR", "PODE_VISUALIZAR"}, {2, "Incluir", "PERMISSAO_INCLUIR", "PODE_INCLUIR"},
        {3, "Editar", "PERMISSAO_EDITAR", "PODE_ALTERAR"},             {4, "Excluir", "PERMISSAO_EXCLUIR", "PODE_EXCLUIR"},
        {5, "Imprimir", "PERMISSAO_IMPRIMIR", "PODE_IMPRIMIR"},        {6, "Exportar", "PERMISSAO_EXPORTAR", "PODE_EXPORTAR"},
        {7, "Aprovar", "PERMISSAO_APROVAR", "PODE_APROVAR"},           {8, "Cancelar", "PERMISSAO_CANCELAR", "PODE_CANCELAR"},
        {9, "Especial", "PERMISSAO_ESPECIAL", "PODE_ESPECIAL"},
    };
    const int clientes = formulario("FrmCadClientes");
    // Logs in as user 20, collects the rights the session grants on Clientes, then logs back in as
    // the administrator. The logout and login are needed because only an administrator may act on
    // the tree.
    const auto respostas = [this, &direitos] {
        usuario.IniciarSessao(20, QStringLiteral("ANA"), QStringLiteral("ana"));
        QStringList sim;
        for (const Direito& d : direitos)
            if (usuario.TemPermissao(QStringLiteral("FrmCadClientes"), QLatin1String(d.direito)))
                sim << QLatin1String(d.direito);
        entrarComoAdministrador();
        return sim;
    };
    abrir();
    editar(20);
    // A window has nine right nodes, ordered as in the table, so d.no selects the child directly.
    ASSERT_EQ(no(QStringLiteral("Clientes"))->childCount(), 9);
    for (const Direito& d : direitos) {
        SCOPED_TRACE(d.rotulo);
        EXPECT_EQ(no(QStringLiteral("Clientes"), d.no)->text(0), QStringLiteral("☐ ") + QLatin1String(d.rotulo));
        tela.clear();
        acionar(no(QStringLiteral("Clientes"), d.no));
        EXPECT_EQ(ultimo(), QStringLiteral("Permissão \"%1\" CONCEDIDA com sucesso!").arg(QLatin1String(d.rotulo)));
        EXPECT_EQ(flag(20, clientes, d.coluna), QStringLiteral("SIM"));
        EXPECT_EQ(no(QStringLiteral("Clientes"), d.no)->text(0), QStringLiteral("☑ ") + QLatin1String(d.rotulo));
        // The session answers for exactly the right just ticked and no other, so each node is tied
        // to its own column and right.
        EXPECT_EQ(respostas(), QStringList{QLatin1String(d.direito)});
        acionar(no(QStringLiteral("Clientes"), d.no));
        EXPECT_EQ(ultimo(), QStringLiteral("Permissão \"%1\" REMOVIDA com sucesso!").arg(QLatin1String(d.rotulo)));
        EXPECT_EQ(flag(20, clientes, d.coluna), QStringLiteral("NAO"));
        EXPECT_TRUE(respostas().isEmpty());
    }
    QStringList todos;
    for (const Direito& d : direitos)
        todos << QLatin1String(d.direito);
    // The category "Cadastros" whole, then "Bloquear Tudo" and "Liberar Tudo".
    executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO"));
    // The rows were deleted, so the category has no rights and its node asks to grant. The queued
    // Yes leads to all nine rights being answered.
    tela.answer(true);
    acionar(categoria(QStringLiteral("Cadastros")));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Concessão em Massa"));
    EXPECT_EQ(respostas(), todos);
    // SpeedButton1 is "Bloquear Tudo" and BtnLimpaTudo is "Liberar Tudo", as the parameter table
    // further down names them.
    janela->SpeedButton1->click();
    EXPECT_TRUE(respostas().isEmpty());
    janela->BtnLimpaTudo->click();
    EXPECT_EQ(respostas(), todos);
    // A window's rights removed whole and granted whole.
    executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO"));
    // The tree is rebuilt after the direct DELETE. Otherwise the Clientes node would still show
    // rights and Space would ask to remove.
    janela->MontarArvorePermissoes();
    tela.answer(true);
    acionar(no(QStringLiteral("Clientes")));
    EXPECT_EQ(respostas(), todos);
}

// Three wrong passwords at the login block the user; the administrator sees it in the grid and
// the edit page and lifts it with "Desbloquear"; a new password saved lifts it too.
TEST_F(OperadorDeCaixa, ABlockedUserIsSeenAndUnblockedInTheEditorAndLogsInAgain)
{
    const int caixa = novoUsuario(QStringLiteral("Carla Caixa"), QStringLiteral("carla"), QStringLiteral("Troco#1"));
    ASSERT_GT(caixa, 0);
    tela.clear();
    // "troco#1" differs from "Troco#1" only in case, so all three attempts are wrong and the third
    // one blocks.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(entrar(QStringLiteral("carla"), QStringLiteral("troco#1")));
    EXPECT_TRUE(textos().contains(QStringLiteral("Usuário bloqueado após 3 tentativas.\r\nContate o administrador.")));
    tela.clear();
    // Once blocked, even the right password is refused, with a different text from the one given
    // at the moment of blocking.
    EXPECT_FALSE(entrar(QStringLiteral("carla"), QStringLiteral("Troco#1")));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador")});

    entrarComoAdministrador();
    janela->Logica().Localizar();
    selecionar(caixa);
    // The grid's BLOQUEADO column of the selected row reads 'SIM'.
    const QueryModel& grade = janela->QryCadastro->model();
    EXPECT_EQ(grade.data(grade.index(janela->QryCadastro->currentRow(), grade.columnIndex(QStringLiteral("BLOQUEADO"))))
                  .toString(),
              QStringLiteral("SIM"));
    editar(caixa);
    EXPECT_TRUE(janela->btnDesbloquear->isVisible());
    // The database's date of the block.
    const QString dia = valor(QStringLiteral("SELECT LPAD(EXTRACT(DAY FROM DATA_BLOQUEIO), 2, '0') || '/' || "
                                             "LPAD(EXTRACT(MONTH FROM DATA_BLOQUEIO), 2, '0') || '/' || "
                                             "EXTRACT(YEAR FROM DATA_BLOQUEIO) FROM CAD_USUARIO WHERE CODIGO = :C"),
                              {{"C", caixa}});
    // The label shows the block date in dd/mm/yyyy form, built here from the database's own
    // DATA_BLOQUEIO so that both sides use the same day.
    EXPECT_EQ(janela->lblBloqueio->text(),
              QStringLiteral("🔒 Usuário bloqueado desde %1 após 3 tentativas de senha.").arg(dia));
    tela.clear();
    janela->btnDesbloquear->setFocus();
    QTest::keyClick(janela->btnDesbloquear, Qt::Key_Space);
    EXPECT_EQ(ultimo(), QStringLiteral("Usuário desbloqueado com sucesso!"));
    EXPECT_FALSE(janela->btnDesbloquear->isVisible());
    // After unblocking: BLOQUEADO is 'NAO', DATA_BLOQUEIO is null (turned into '' by COALESCE) and
    // TENTATIVAS_LOGIN is 0, giving "NAO||0".
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO || '|' || COALESCE(DATA_BLOQUEIO, '') || '|' || TENTATIVAS_LOGIN "
                                   "FROM CAD_USUARIO WHERE CODIGO = :C"),
                    {{"C", caixa}}),
              QStringLiteral("NAO||0"));
    // Saving the record afterwards keeps it unblocked.
    tecla(Qt::Key_F5);
    // Saving the record still open in the editor must not write the old blocked state back.
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", caixa}}), QStringLiteral("NAO"));
    EXPECT_TRUE(entrar(QStringLiteral("carla"), QStringLiteral("Troco#1")));
    EXPECT_EQ(usuario.UsuarioID(), caixa);

    // Blocked again; the administrator gives a new password instead.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(entrar(QStringLiteral("carla"), QStringLiteral("errada")));
    entrarComoAdministrador();
    editar(caixa);
    // A new password saved in the editor lifts the block too, with no Desbloquear pressed.
    QTest::keyClicks(janela->EditSenha, QStringLiteral("Nova#2"));
    QTest::keyClicks(janela->EditSenhaConfirma, QStringLiteral("Nova#2"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(entrar(QStringLiteral("carla"), QStringLiteral("Nova#2")));
    EXPECT_EQ(usuario.UsuarioID(), caixa);
}

// The last active administrator: deactivated, deleted or unticked, refused with the reason and
// nothing written, unless another active administrator exists.
struct CasoAdministrador
{
    // The case's name, shown in the test report.
    const char* nome;
    const char* acao;        // "desativar", "excluir", "retirar"
    // Another administrator: "nenhum", "inativo", "bloqueado" (by the login, after three wrong
    // passwords), "ativo".
    const char* outro;
    // An empty message means the action is allowed and must change user 30's row.
    const char* mensagem;    // "" allowed
};

// Parameterised over CasoAdministrador. It inherits the keyboard and login helpers.
class OperadorDeCaixaAdministradores : public OperadorDeCaixa, public ::testing::WithParamInterface<CasoAdministrador>
{};

// The last active administrator cannot be deactivated, deleted or demoted. It makes no difference
// whether the other administrator is missing, inactive or blocked. The action goes through only
// when user 1 is active.
TEST_P(OperadorDeCaixaAdministradores, TheLastActiveAdministratorStays)
{
    const CasoAdministrador& c = GetParam();
    // User 1 is always an administrator: out of the way unless the case needs him.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = :A WHERE CODIGO = 1"),
             {{"A", QString::fromLatin1(qstrcmp(c.outro, "ativo") == 0 ? "SIM" : "NAO")}});
    // User 30's level is stored as " admin ", so the administrator check must trim and ignore
    // case. EhAdministrador below is asserted true.
    inserirUsuario(30, QStringLiteral("GERSON"), QStringLiteral(" admin "), 1);
    if (qstrcmp(c.outro, "inativo") == 0)
        inserirUsuario(31, QStringLiteral("OTAVIO"), QStringLiteral("ADMIN"), 1, QStringLiteral("NAO"));
    if (qstrcmp(c.outro, "bloqueado") == 0) {
        inserirUsuario(31, QStringLiteral("OTAVIO"), QStringLiteral("ADMIN"), 1);
        // Three wrong passwords at the login block user 31. The assertion confirms the block was
        // written before he is counted.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(entrar(QStringLiteral("otavio"), QStringLiteral("errada")));
        ASSERT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 31")), QStringLiteral("SIM"));
    }
    usuario.EncerrarSessao();
    usuario.IniciarSessao(30, QStringLiteral("GERSON"), QStringLiteral("gerson"));
    ASSERT_TRUE(usuario.EhAdministrador());
    // The count, ATIVO and trimmed NIVEL of user 30 in one string. Deleting, deactivating or
    // demoting him each changes it.
    const QString linha = QStringLiteral("SELECT COUNT(*) || '|' || MAX(ATIVO) || '|' || MAX(TRIM(NIVEL)) FROM CAD_USUARIO WHERE CODIGO = 30");
    const QString antes = valor(linha);
    abrir();
    tela.clear();
    const QString acao = QLatin1String(c.acao);
    if (acao == u"excluir") {
        selecionar(30);
        // Asked only when allowed.
        if (*c.mensagem == '\0')
            tela.answer(true);
        // A delete that is refused shows only the refusal, since no reply was queued for it.
        janela->btnExcluirClick();
    } else {
        editar(30);
        EXPECT_TRUE(janela->CheckAdministrador->isChecked());
        if (acao == u"desativar") {
            // The "Não" radio button is found by its text and clicked, as a user would change
            // ATIVO.
            for (QRadioButton* r : janela->RadioAtivo->findChildren<QRadioButton*>())
                if (r->text() == u"Não")
                    r->click();
        } else {
            // Unticking "Administrador" sets the level to something other than ADMIN.
            janela->CheckAdministrador->click();
        }
        janela->btnSalvarClick();
    }
    const QString mensagem = QString::fromUtf8(c.mensagem);
    if (mensagem.isEmpty()) {
        EXPECT_NE(valor(linha), antes) << textos().join(u'|').toStdString();
    } else {
        // A refusal is the only message, and user 30's row is left unchanged.
        EXPECT_EQ(textos(), QStringList{mensagem});
        EXPECT_EQ(valor(linha), antes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OperadorDeCaixaAdministradores,
    ::testing::Values(CasoAdministrador{"DesativarSozinho", "desativar", "nenhum", kNaoDesativa},
                      CasoAdministrador{"DesativarComOutroInativo", "desativar", "inativo", kNaoDesativa},
                      CasoAdministrador{"DesativarComOutroAtivo", "desativar", "ativo", ""},
                      CasoAdministrador{"ExcluirSozinho", "excluir", "nenhum", kNaoExclui},
                      CasoAdministrador{"ExcluirComOutroInativo", "excluir", "inativo", kNaoExclui},
                      CasoAdministrador{"ExcluirComOutroAtivo", "excluir", "ativo", ""},
                      CasoAdministrador{"RetirarNivelSozinho", "retirar", "nenhum", kNaoRetira},
                      CasoAdministrador{"RetirarNivelComOutroInativo", "retirar", "inativo", kNaoRetira},
                      CasoAdministrador{"RetirarNivelComOutroAtivo", "retirar", "ativo", ""}),
    [](const testing::TestParamInfo<CasoAdministrador>& p) { return std::string(p.param.nome); });

// An administrator the login has blocked lets no one in: he does not count as the other one.
INSTANTIATE_TEST_SUITE_P(
    SaldosVerdadeiros, OperadorDeCaixaAdministradores,
    ::testing::Values(CasoAdministrador{"DesativarComOutroBloqueado", "desativar", "bloqueado", kNaoDesativa},
                      CasoAdministrador{"ExcluirComOutroBloqueado", "excluir", "bloqueado", kNaoExclui},
                      CasoAdministrador{"RetirarNivelComOutroBloqueado", "retirar", "bloqueado", kNaoRetira}),
    [](const testing::TestParamInfo<CasoAdministrador>& p) { return std::string(p.param.nome); });

// "Bloquear Tudo" and "Liberar Tudo" change the user's rights in the company shown; the rows of
// the user's other company stay exactly as they were.
struct CasoTodosDireitos
{
    // The case's name, shown in the test report.
    const char* nome;
    // The button is found by this objectName: SpeedButton1 or BtnLimpaTudo.
    const char* botao;  // objectName
    // The value each of the nine right columns must hold in company 1 after the click.
    const char* valor;  // every right of company 1 afterwards
};

// Parameterised over the two bulk buttons.
class SaldosVerdadeirosDireitos : public OperadorDeCaixa, public ::testing::WithParamInterface<CasoTodosDireitos>
{};

// Each bulk button changes only company 1's rows of user 20 and leaves company 2's rows exactly as
// they were.
TEST_P(SaldosVerdadeirosDireitos, BlockAllAndFreeAllChangeOnlyTheCompanyShown)
{
    const CasoTodosDireitos& c = GetParam();
    QStringList colunas;
    // Builds a COALESCE(column, '-') for each right 1..QuantidadeDireitos, joined with ||, so one
    // row reads as one string, for example "SIMNAO..."; a null column shows as '-'.
    for (int d = 1; d <= QuantidadeDireitos; ++d)
        colunas << QStringLiteral("COALESCE(%1, '-')").arg(TPermissoesUsuario::ColunaDireito(d));
    const QString direitos = colunas.join(QStringLiteral(" || "));
    // Lists the user's rows in one company as "form:flags" entries ordered by IDFORMULARIO, so two
    // reads can be compared as strings.
    const auto daEmpresa = [&](int empresaId) {
        return valor(QStringLiteral("SELECT LIST(IDFORMULARIO || ':' || ") + direitos +
                         QStringLiteral(", ' ') FROM (SELECT * FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 20"
                                        " AND IDEMPRESA = :E ORDER BY IDFORMULARIO)"),
                     {{"E", empresaId}});
    };
    // Rights given in the tree with each company shown: "Clientes" to view in both, and also to
    // edit in company 2.
    for (int empresaId : {1, 2}) {
        // The window is recreated after the company changes, so it opens with that company active.
        delete janela.data();
        empresa.DefinirEmpresaAtiva(empresaId);
        abrir();
        editar(20);
        acionar(no(QStringLiteral("Clientes"), 1));
        // In company 2, Editar (right 3) is also granted, so the two companies' rows differ and a
        // change to company 2 would show.
        if (empresaId == 2)
            acionar(no(QStringLiteral("Clientes"), 3));
    }
    const QString outra = daEmpresa(2);
    ASSERT_FALSE(outra.isEmpty());
    ASSERT_FALSE(daEmpresa(1).isEmpty());

    delete janela.data();
    empresa.DefinirEmpresaAtiva(1);
    abrir();
    editar(20);
    janela->findChild<QPushButton*>(QString::fromLatin1(c.botao))->click();
    // Counts company 1 rows whose joined flags differ from the expected value repeated nine times,
    // for example "NAONAONAONAONAONAONAONAONAO". Zero means every right was set.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 20 AND IDEMPRESA = 1 AND ") +
                     direitos + QStringLiteral(" <> :T"),
                     {{"T", QString::fromLatin1(c.valor).repeated(9)}}),
              0);
    // Company 2's listing is identical to the one taken before the click.
    EXPECT_EQ(daEmpresa(2), outra);
}

INSTANTIATE_TEST_SUITE_P(Casos, SaldosVerdadeirosDireitos,
                         ::testing::Values(CasoTodosDireitos{"BloquearTudo", "SpeedButton1", "NAO"},
                                           CasoTodosDireitos{"LiberarTudo", "BtnLimpaTudo", "SIM"}),
                         [](const testing::TestParamInfo<CasoTodosDireitos>& p) { return std::string(p.param.nome); });

// A password is accepted at the login exactly as it was typed when it was set, in "Usuários"
// or as the first start's administrator; the same letters in another case are refused.
struct CasoSenha
{
    // The case's name, shown in the test report.
    const char* nome;
    // The password exactly as typed when it is set.
    const char* senha;
    // The same letters in another case, which must be refused.
    const char* outroCaso;
};

// Parameterised over the passwords.
class OperadorDeCaixaSenhas : public OperadorDeCaixa, public ::testing::WithParamInterface<CasoSenha>
{};

// The same password is set in two ways: for Dora through "Usuários", and for Eva through the
// first-start administrator window. Both logins then accept only the exact letters.
TEST_P(OperadorDeCaixaSenhas, APasswordIsAcceptedAsItWasTyped)
{
    const QString senha = QString::fromUtf8(GetParam().senha);
    const QString outroCaso = QString::fromUtf8(GetParam().outroCaso);
    const int caixa = novoUsuario(QStringLiteral("Dora"), QStringLiteral("dora"), senha);
    ASSERT_GT(caixa, 0);

    // The first start's administrator, typed in its window.
    TFrmCadAdministrador primeiro(dm.DBConexao);
    primeiro.show();
    QApplication::setActiveWindow(&primeiro);
    primeiro.edtNome->setFocus();
    QTest::keyClicks(primeiro.edtNome, QStringLiteral("Eva"));
    QTest::keyClicks(primeiro.edtUsuario, QStringLiteral("eva"));
    digitar(primeiro.edtSenha, senha);
    digitar(primeiro.edtConfirmaSenha, senha);
    // F5 in the confirmation edit saves the first administrator. Accepted means the window closed
    // with the user written.
    QTest::keyClick(primeiro.edtConfirmaSenha, Qt::Key_F5);
    ASSERT_EQ(primeiro.result(), QDialog::Accepted) << textos().join(u'|').toStdString();

    for (const char* login : {"dora", "eva"}) {
        SCOPED_TRACE(login);
        tela.clear();
        // One wrong-case attempt per login, below the three that block, so the exact password that
        // follows can still succeed.
        EXPECT_FALSE(entrar(QLatin1String(login), outroCaso));
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Senha incorreta")});
        EXPECT_TRUE(entrar(QLatin1String(login), senha)) << textos().join(u'|').toStdString();
        // The session's login is the one typed at the login window.
        EXPECT_EQ(usuario.LoginUsuario(), QLatin1String(login));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, OperadorDeCaixaSenhas,
                         ::testing::Values(CasoSenha{"Minusculas", "caixa1", "CAIXA1"},
                                           CasoSenha{"Maiusculas", "CAIXA1", "caixa1"},
                                           CasoSenha{"Mistas", "CaiXa 1", "caixa 1"},
                                           CasoSenha{"Acentuadas", "pão de queijo", "PÃO DE QUEIJO"},
                                           CasoSenha{"AcentuadasMaiusculas", "AÇÚCAR-Ção", "açúcar-ção"}),
                         [](const testing::TestParamInfo<CasoSenha>& p) { return std::string(p.param.nome); });

// A password the users register kept in capitals (the hash without the exact-form mark) is
// accepted once as the user types it now, and from then on only so.
TEST_F(OperadorDeCaixa, APasswordKeptInCapitalsBeforeIsAcceptedOnceAsTypedNow)
{
    // exata is a hash made now. section(u'$', 3) keeps what follows the third '$', so for a hash
    // of the form "$pbkdf2-sha256$v=2$rest", antiga is "$pbkdf2-sha256$rest": the same hash
    // without the "v=2" mark.
    const QString exata = TSenhaUsuario::GerarHashSenha(QStringLiteral("CAIXA1"));
    const QString antiga = QStringLiteral("$pbkdf2-sha256$") + exata.section(u'$', 3);
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 20"), {{"S", antiga}});
    // The stored hash was made from "CAIXA1" without the mark, yet the lower-case "caixa1" is
    // accepted once. The hash is then rewritten with the mark.
    EXPECT_TRUE(entrar(QStringLiteral("ana"), QStringLiteral("caixa1"))) << textos().join(u'|').toStdString();
    const QString nova = valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = 20"));
    EXPECT_TRUE(nova.startsWith(QStringLiteral("$pbkdf2-sha256$v=2$"))) << nova.toStdString();
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("caixa1"), nova).Confere);
    tela.clear();
    // From then on, only "caixa1" verifies. The capitals are refused as a wrong password.
    EXPECT_FALSE(entrar(QStringLiteral("ana"), QStringLiteral("CAIXA1")));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Senha incorreta")});
    EXPECT_TRUE(entrar(QStringLiteral("ana"), QStringLiteral("caixa1")));
}

// Rights granted while company 2 is active are those read when the user logs into company 2,
// whatever company is on the user's row; logging into company 1 reads company 1's.
TEST_F(OperadorDeCaixa, RightsGrantedUnderCompanyTwoTakeEffectWhenTheUserLogsIntoCompanyTwo)
{
    // A user created in the register gets FK_EMPRESA 1. This test checks that rights follow the
    // company used at login, not that column.
    const int caixa = novoUsuario(QStringLiteral("Fabio"), QStringLiteral("fabio"), QStringLiteral("Filial#2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FK_EMPRESA FROM CAD_USUARIO WHERE CODIGO = :C"), {{"C", caixa}}), QStringLiteral("1"));
    delete janela.data();
    empresa.DefinirEmpresaAtiva(2);
    abrir();
    editar(caixa);
    // With company 2 active, the grant is written under IDEMPRESA 2, and company 1 gets no row in
    // force.
    acionar(no(QStringLiteral("Clientes"), 1));
    EXPECT_EQ(flag(caixa, formulario("FrmCadClientes"), "PERMISSAO_VISUALIZAR", 2), QStringLiteral("SIM"));
    EXPECT_TRUE(flag(caixa, formulario("FrmCadClientes"), "PERMISSAO_VISUALIZAR", 1).isEmpty());

    // Logging into company 2 makes it the active company, and the session's rights are read for
    // company 2.
    ASSERT_TRUE(entrar(QStringLiteral("fabio"), QStringLiteral("Filial#2"), 2));
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 2);
    EXPECT_TRUE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_EQ(usuario.EmpresaPermissoes(), 2);
    // Logging into company 1 reads company 1's rows, where Clientes has no right.
    ASSERT_TRUE(entrar(QStringLiteral("fabio"), QStringLiteral("Filial#2"), 1));
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    // The company made active later counts from the next rights test.
    empresa.DefinirEmpresaAtiva(2);
    EXPECT_TRUE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
}

} // namespace

namespace {

// A register open in a user's name: deleting or deactivating him in "Usuários" is refused,
// naming the register, and nothing is written (its drawer would reach no closing); a register he
// closed does not hold him, nor does one an older version left open for a user already inactive
// when he is saved again.
struct CasoCaixaDoUsuario
{
    // The case's name, shown in the test report.
    const char* nome;
    // "salvar" changes only the name, so the save keeps him as he is stored.
    const char* acao;    // "excluir", "desativar", "salvar" (an edit that keeps him as stored)
    const char* status;  // the register's STATUS
    const char* ativo;   // the user's ATIVO before
    // An empty refusal means the change must be written.
    const char* recusa;  // "" when written
};

// Parameterised over the register cases.
class NucleoSemPontaSoltaCaixaDoUsuario : public OperadorDeCaixa, public ::testing::WithParamInterface<CasoCaixaDoUsuario>
{};

// A register (CAIXA 77, company 2) open in user 21's name blocks deleting or deactivating him. A
// closed register does not block, and a save that keeps an already inactive user inactive is
// allowed.
TEST_P(NucleoSemPontaSoltaCaixaDoUsuario, OUsuarioRespeitaOCaixaAbertoEmSeuNome)
{
    const CasoCaixaDoUsuario& c = GetParam();
    const QString acao = QLatin1String(c.acao);
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = :A WHERE CODIGO = 21"), {{"A", QString::fromLatin1(c.ativo)}});
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) "
                            "VALUES (77, 2, 21, 'CAIXA-2', :S)"),
             {{"S", QString::fromLatin1(c.status)}});
    // The COALESCE calls make a deleted user read as "0||", so a delete changes the string even
    // though MAX() of no rows is null.
    const QString linha = QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(MAX(ATIVO), '') || '|' || "
                                         "COALESCE(MAX(TRIM(NOME)), '') FROM CAD_USUARIO WHERE CODIGO = 21");
    const QString antes = valor(linha);
    abrir();
    tela.clear();
    if (acao == u"excluir") {
        selecionar(21);
        // The delete is confirmed first, and only then is the register checked.
        tela.answer(true);  // "Deseja realmente excluir o registro?"; the register is checked after it
        janela->btnExcluirClick();
    } else {
        editar(21);
        if (acao == u"desativar") {
            for (QRadioButton* r : janela->RadioAtivo->findChildren<QRadioButton*>())
                if (r->text() == u"Não")
                    r->click();
        }
        janela->EditNome->setFocus();
        // The cursor is put at the end without selecting, so " SILVA" is appended to the name.
        // Every allowed save therefore changes the row, even in "salvar".
        janela->EditNome->end(false);
        QTest::keyClicks(janela->EditNome, QStringLiteral(" SILVA"));
        janela->btnSalvarClick();
    }
    const QString recusa = QString::fromUtf8(c.recusa);
    if (recusa.isEmpty()) {
        EXPECT_NE(valor(linha), antes) << textos().join(u'|').toStdString();
        return;
    }
    EXPECT_EQ(valor(linha), antes);
    ASSERT_FALSE(textos().isEmpty());
    // The refusal names the register, its company and its terminal, and it is the last message.
    EXPECT_EQ(textos().last(), recusa) << textos().join(u'|').toStdString();
}

const char* const kNaoExcluiComCaixa = "Não é possível excluir o usuário: o caixa 77 da empresa 2 (terminal CAIXA-2) "
                                       "ainda está aberto em nome dele.\r\nFeche esse caixa antes de excluir o usuário.";
const char* const kNaoDesativaComCaixa = "Não é possível desativar o usuário: o caixa 77 da empresa 2 (terminal CAIXA-2) "
                                         "ainda está aberto em nome dele.\r\nFeche esse caixa antes de desativar o "
                                         "usuário.";

// "InativoComCaixaAbertoSalvo": the user is already 'NAO' and the register is open, yet saving him
// is allowed.
INSTANTIATE_TEST_SUITE_P(
    Casos, NucleoSemPontaSoltaCaixaDoUsuario,
    ::testing::Values(CasoCaixaDoUsuario{"ExcluirComCaixaAberto", "excluir", "ABERTO", "SIM", kNaoExcluiComCaixa},
                      CasoCaixaDoUsuario{"ExcluirComCaixaFechado", "excluir", "FECHADO", "SIM", ""},
                      CasoCaixaDoUsuario{"DesativarComCaixaAberto", "desativar", "ABERTO", "SIM", kNaoDesativaComCaixa},
                      CasoCaixaDoUsuario{"DesativarComCaixaFechado", "desativar", "FECHADO", "SIM", ""},
                      CasoCaixaDoUsuario{"InativoComCaixaAbertoSalvo", "salvar", "ABERTO", "NAO", ""}),
    [](const testing::TestParamInfo<CasoCaixaDoUsuario>& p) { return std::string(p.param.nome); });

} // namespace

namespace {

// The user shown in the editor deleted at another terminal: a right, a window or a category
// granted to him in the tree is refused, told why, and no row is written for him (none said
// "CONCEDIDA").
struct CasoDireitoDeExcluido
{
    // The case's name, shown in the test report.
    const char* nome;
    // Which node is acted on after the user is deleted.
    const char* alvo;  // "direito", "janela", "categoria"
};

// Parameterised over the node acted on.
class NucleoSemPontaSoltaDireitoDeExcluido : public OperadorDeCaixa, public ::testing::WithParamInterface<CasoDireitoDeExcluido>
{};

// User 21 is deleted directly in the database while the editor still shows him. Each kind of grant
// from the tree must then write no row and say why.
TEST_P(NucleoSemPontaSoltaDireitoDeExcluido, NadaEhGravadoParaQuemNaoExisteMais)
{
    const QString alvo = QLatin1String(GetParam().alvo);
    abrir();
    editar(21);
    ASSERT_NE(no(QStringLiteral("Clientes"), 2), nullptr);
    executar(QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 21"));
    tela.clear();
    // The window and category nodes ask for confirmation before a mass grant. Yes is queued so
    // that the act reaches its write.
    if (alvo != u"direito")
        tela.answer(true);  // "Deseja CONCEDER todas as permissões ...?"
    if (alvo == u"direito")
        acionar(no(QStringLiteral("Clientes"), 2));
    else if (alvo == u"janela")
        acionar(no(QStringLiteral("Clientes")));
    else
        acionar(no(QStringLiteral("Clientes"))->parent());
    // No PERMISSAO_USUARIO row exists for user 21 in any company.
    EXPECT_EQ(linhas(21), 0);
    const QStringList vistos = textos();
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_EQ(vistos.last(), TGravacaoDireitos::TextoUsuarioExcluido(21)) << vistos.join(u'|').toStdString();
    // No message at any point, even before the refusal, reports a right as granted.
    for (const QString& t : vistos)
        EXPECT_FALSE(t.contains(QStringLiteral("CONCEDIDA"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, NucleoSemPontaSoltaDireitoDeExcluido,
                         ::testing::Values(CasoDireitoDeExcluido{"Direito", "direito"},
                                           CasoDireitoDeExcluido{"Janela", "janela"},
                                           CasoDireitoDeExcluido{"Categoria", "categoria"}),
                         [](const testing::TestParamInfo<CasoDireitoDeExcluido>& p) { return std::string(p.param.nome); });

} // namespace
