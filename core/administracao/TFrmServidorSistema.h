#pragma once

// "Conectar Firebird": where this computer's database lives (server, database file, port, user)
// in config.ini of the data root, with a test of a connection made with what would be saved on a
// connection of the window's own. Storing the settings ends the program, since the connection
// is made only at start-up. A typed password is stored enciphered, never in the clear.

#include <memory>

#include "core/TInfFile.h"
#include "core/TfrmUniversal.h"

class Connection;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmServidorSistema : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmServidorSistema(QWidget* AOwner);
    ~TFrmServidorSistema() override;

    // The edits from config.ini; the password edit emptied.
    void CarregarConfiguracao();
    // Connects and disconnects with exactly what OK would save and the program then uses
    // (DadosParaGravar, SenhaParaUsar, TdmConexao::ParametrosConexao), telling how it went.
    void BtnTestarClick();
    // Writes server, database, port, connection type, the user (when typed) and the password
    // (when typed, enciphered) in one save.
    void GravarConfiguracao();
    // The settings as OK saves them: the edits, the user typed or else the stored one.
    [[nodiscard]] TDadosBancoDados DadosParaGravar() const;
    // The password the program will use once saved: the one typed, else the stored one.
    [[nodiscard]] QString SenhaParaUsar() const;
    // Stores the settings, tells the program will close, and ends it.
    void BtnOkClick();
    void BtnCancelarClick();
    void btnfecharClick();
    void BtnFirebirdClick();

    // "LOCAL" for an empty server, the loopback name in any case or 127.0.0.1; "REDE" otherwise.
    [[nodiscard]] static QString TipoConexaoDoServidor(const QString& AServidor);
    // The port typed; 3050 when it is not a number.
    [[nodiscard]] static int PortaDoTexto(const QString& ATexto);

    QLineEdit* EditServidor = nullptr;
    QLineEdit* EditLocalDB = nullptr;
    QLineEdit* EditPorta = nullptr;
    QLineEdit* editUsurario = nullptr;
    QLineEdit* EditSenha = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* btnfechar = nullptr;
    QPushButton* BtnTestar = nullptr;
    QPushButton* BtnFirebird = nullptr;
    QLabel* PainelMsg = nullptr;

protected:
    void AposConfigurar() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void CriarInterface();

    std::unique_ptr<TInfFile> FInfFile;
    std::unique_ptr<Connection> SQLConexaoTeste;
    bool FCarregado = false;
};
