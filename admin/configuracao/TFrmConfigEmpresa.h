#pragma once

// "Configuração e padronização do sistema": the active company's settings and every terminal's,
// in six pages, edited in memory and written by "&Gravar e Sair" (TFrmConfigEmpresaLogica holds
// the rules). Modal; Esc and "&Cancelar e Sair" leave without writing. Administrators only.
// Every control bound to a column is named after its column; the secrets' edits are never
// filled from the database.

#include <functional>

#include <QList>

#include "admin/configuracao/TFrmConfigEmpresaLogica.h"
#include "admin/configuracao/TListasImpressora.h"
#include "core/TfrmUniversal.h"

class EditBuffer;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TCampoLista;
class TCampoMarcador;
class TEditCodigoPesquisa;

class TFrmConfigEmpresa : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmConfigEmpresa(QWidget* AOwner = nullptr);
    ~TFrmConfigEmpresa() override;

    // The inherited creation, then the first page and the first terminal page.
    void FormCreate() override;
    // The administrator check, the company's row and the terminals, the secrets' placeholders.
    // False (window closing) when refused or when the company cannot be read.
    bool FormShow();

    [[nodiscard]] TFrmConfigEmpresaLogica& Logica() { return FLogica; }

    void edtCEPExit();
    void SpeedButton2Click();
    void IDBEditDialog1Exit();
    void btnCertificadoClick();
    void Button3Click();
    void btnValidarCertificadoClick();
    void btnGravarClick();
    void btnCadastrarClick();
    void btnCancelarClick();
    void CarregarListasImpressora();

    // Seams for tests: the certificate file dialog (returns the chosen path or "") and the
    // providers of the port list.
    static void DefinirSeletorCertificado(std::function<QString(QWidget*)> ASeletor);
    static void DefinirProvedoresPortas(const TProvedoresPortas& AProvedores);

    QTabWidget* PgParametros = nullptr;
    QTabWidget* PgTerminal = nullptr;
    QTabWidget* PgConfigSistema = nullptr;
    QTabWidget* PgPlanoContas = nullptr;
    QWidget* TabCertificado = nullptr;
    QWidget* TabConfigSistema = nullptr;
    QWidget* TabConfPlanoContas = nullptr;
    QWidget* TabSheet3 = nullptr;
    QTableView* GridTerminais = nullptr;
    QLineEdit* EditSenhaA1 = nullptr;
    QLineEdit* EditSenhaEmail = nullptr;
    QLineEdit* EditTokenCSC = nullptr;
    QLineEdit* edtCEP = nullptr;
    QLineEdit* edtIE = nullptr;
    TEditCodigoPesquisa* IDBEditDialog1 = nullptr;
    QLabel* IMG_LOGO = nullptr;
    // Says when the stored PIX account is another company's (and so not used).
    QLabel* FAvisoContaPix = nullptr;
    QWidget* EMAIL_ENVIA_XML_EMAIL = nullptr;
    TCampoLista* MODELOESCPOS = nullptr;
    TCampoLista* PORTAESCPOS = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* btnCertificado = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* btnValidarCertificado = nullptr;
    QPushButton* btnLogo = nullptr;
    QPushButton* btnGravar = nullptr;
    QPushButton* btnCadastrar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    // Ctrl+Tab and Ctrl+Shift+Tab that no page took (the keyboard on the buttons below the
    // pages) turn the pages too.
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    void CriarPaginas();
    void PaginaMudou(QWidget* APagina);
    void TerminalMudou();
    void MostrarLogo();

    TFrmConfigEmpresaLogica FLogica;
    // Rebinds each terminal editor to the selected terminal's buffer.
    QList<std::function<void(EditBuffer*)>> FLigarTerminal;
    bool FAberto = false;
    bool FCidadeDigitada = false;
};
