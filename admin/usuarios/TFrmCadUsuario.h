#pragma once

// "Cadastro de Usuário": the register of the program's users (CAD_USUARIO) on the register
// framework, with the editor of each user's rights per window in the active company below the
// edit page. Administrators only: the window has no functionality code, and every save and every
// rights act checks the level again. The rights rules live in TPermissoesUsuario, the password
// rules in TRegrasUsuario; this window wires the tree and the edits to them.
//
// Every start of an edit (button, double click, F3, Enter) empties both password edits and
// rebuilds the tree for the user being edited. A click on a node's text (not its expand button),
// or Enter or Space on the selected node, toggles a category, a window or one right.

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "core/usuarios/TPermissoesUsuario.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCampoOpcoes;
class TCampoTexto;

class TFrmCadUsuario : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadUsuario(QWidget* AOwner = nullptr);
    ~TFrmCadUsuario() override;

    // The register's code is always empty: administrators only.
    void Inicializar(TTipoFormulario ATipoFormulario, const QString& ACodigoFuncionalidade) override;
    void ConfigurarCamposTabela() override;
    // The administrator level, then TRegrasUsuario's checks (each failure an information and a
    // silent abort), the login unused by another user, the hash of a typed password into SENHA.
    [[nodiscard]] bool ValidarCampos() override;
    void DepoisDeIniciarEdicao() override;
    // A new user is active.
    void QryCadastroNewRecord() override;

    void btnExibirClick();
    void SpeedButton1Click();
    void BtnLimpaTudoClick();
    void BtnCadastraPermissoesClick();
    // Rebuilds the tree for the record shown (its CODIGO, -1 without one) and the active company.
    void MontarArvorePermissoes();
    // Expands and selects the node of the window AFormulario.
    void SelecionarNoFormulario(int AFormulario);
    // What a click on a node's item area, Enter or Space does to it.
    void AcionarNo(QTreeWidgetItem* ANo);

    TCampoTexto* EditNome = nullptr;
    TCampoTexto* EditUsuario = nullptr;
    QLineEdit* EditSenha = nullptr;
    QLineEdit* EditSenhaConfirma = nullptr;
    QPushButton* btnExibir = nullptr;
    TCampoOpcoes* RadioAtivo = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* BtnCadastraPermissoes = nullptr;
    QPushButton* BtnLimpaTudo = nullptr;
    QTreeWidget* TreeViewPermissoes = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    [[nodiscard]] int UsuarioAtual() const;
    [[nodiscard]] static int EmpresaAtual();
    // Runs a rights act; a failure is logged and shown with the database's text.
    template <class F>
    void Agir(const char* AContexto, F&& AAcao);

    TPermissoesUsuario FPermissoes;
};
