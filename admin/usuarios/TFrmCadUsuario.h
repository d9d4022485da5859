#pragma once

// "Cadastro de Usuário": the register of the program's users (CAD_USUARIO) on the register
// framework, with the editor of each user's rights per window in the active company below the
// edit page. Administrators only: the window has no functionality code, and every save and every
// rights act checks the level again. The rights rules live in TPermissoesUsuario, the password
// rules in TRegrasUsuario; this window wires the tree and the edits to them.
//
// Every start of an edit (button, double click, F3, Enter) empties both password edits and
// rebuilds the tree for the user being edited. A click on a node's text (not its expand button),
// or Enter or Space on the selected node, toggles a category, a window or one right; each window
// has the nine rights the windows check. The grid and the edit page show a user the login
// blocked, and "Desbloquear" (or saving a new password) lifts the block. The "Administrador"
// box keeps the level; the last administrator who can log in (active, not blocked) cannot be
// deactivated, deleted or lose it, checked again under one lock with the write.
// Passwords are kept exactly as typed.

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "core/usuarios/TPermissoesUsuario.h"

class QCheckBox;
class QLabel;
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
    // silent abort), the login unused by another user, the last active administrator kept, the
    // level of the "Administrador" box, the hash of a typed password into SENHA (which also
    // lifts a block).
    [[nodiscard]] bool ValidarCampos() override;
    // Refuses to delete the last active administrator before asking anything.
    void btnExcluirClick() override;
    // The write and the deletion run under the administrators' lock (TGuardaAdministradores):
    // the last active administrator is checked again there, and refused with the reason.
    [[nodiscard]] bool Gravar(EditBuffer& ARegistro) override;
    [[nodiscard]] bool Excluir(EditBuffer& ARegistro) override;
    void DepoisDeIniciarEdicao() override;
    // A new user is active.
    void QryCadastroNewRecord() override;

    void btnExibirClick();
    // Lifts the block of the user shown, at once.
    void btnDesbloquearClick();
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
    QCheckBox* CheckAdministrador = nullptr;
    QLabel* lblBloqueio = nullptr;
    QPushButton* btnDesbloquear = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* BtnCadastraPermissoes = nullptr;
    QPushButton* BtnLimpaTudo = nullptr;
    QTreeWidget* TreeViewPermissoes = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    [[nodiscard]] int UsuarioAtual() const;
    [[nodiscard]] static int EmpresaAtual();
    // The block line and button of the user shown.
    void MostrarBloqueio();
    // Runs a rights act; a failure is logged and shown with the database's text.
    template <class F>
    void Agir(const char* AContexto, F&& AAcao);

    TPermissoesUsuario FPermissoes;
};
