#pragma once

// The 44-digit access key of an NF-e or NFC-e: building it with its random numeric code,
// checking it, taking it apart and showing it, plus the display form of a document number.

#include <QString>
#include <QtGlobal>

#include "platform/money/TDateTime.h"

// Where the key's numeric code is drawn from. The program uses the operating system's secure
// generator, so the code cannot be guessed; tests put in a scripted source.
class IFonteAleatoriaDFe
{
public:
    virtual ~IFonteAleatoriaDFe() = default;
    // A uniformly distributed integer from 0 to limite - 1 (limite > 0).
    [[nodiscard]] virtual quint32 Sortear(quint32 limite) = 0;
};

// The source GerarCodigoAleatorioDFe draws from.
[[nodiscard]] IFonteAleatoriaDFe& FonteAleatoriaDFe();
// Replaces that source (not owned); nullptr restores the operating system's generator.
void DefinirFonteAleatoriaDFe(IFonteAleatoriaDFe* fonte);

// The key without the "NFe" prefix. cNF -1 or 0 draws a new code; below -1 writes "00000000"
// (a document read back with code 0). site -1 for none; otherwise position 36 holds it and the
// code keeps seven digits.
[[nodiscard]] QString GerarChaveAcesso(int cUF, TDateTime dEmi, const QString& CNPJCPF, int serie, int nNF,
                                       int tpEmis, int cNF, int modelo, int site = -1);
// A random code from 0 to 10^digitos - 2 that differs from nNF and from the forbidden values.
[[nodiscard]] int GerarCodigoAleatorioDFe(int nNF, int digitos);
[[nodiscard]] int GerarCodigoAleatorioDFe(int nNF, int digitos, IFonteAleatoriaDFe& fonte);
// False when the code equals nNF or is a forbidden value of 7 or 8 digits.
[[nodiscard]] bool ValidarCodigoNumerico(int codigo, int nNF, int digitos);

// 44 digits (prefix and blanks allowed) with the right check digit, state code, year and month
// and emitter CNPJ or CPF. Never raises.
[[nodiscard]] bool ValidarChaveAcesso(const QString& chave);
// The check digit of 43 digits; false (digito untouched) unless the text is exactly 43 digits.
[[nodiscard]] bool CalcularDVChave(const QString& chave, int& digito);
// The digits in groups of four separated by single blanks.
[[nodiscard]] QString FormatarChaveAcesso(const QString& chave);

// Characters 21-22 of the text itself (not of its digits).
[[nodiscard]] QString ExtrairModeloChave(const QString& chave);
// The first two digits as a number; 0 when none.
[[nodiscard]] int ExtrairUFChave(const QString& chave);
// The emitter's CNPJ (characters 7-20) or CPF (10-20) by model, series and emission type.
[[nodiscard]] QString ExtrairCNPJCPFChave(const QString& chave);
// Digits 23-25 as a number (23-31 for model 59); 0 when none.
[[nodiscard]] int ExtrairSerieChave(const QString& chave);
// Digits 36-43 (38-43 for model 59, 37-43 for 62, 66 and 99) as a number; 0 when none.
// Raises ConversionError when digits 21-22 are no number.
[[nodiscard]] int ExtrairCodigoChave(const QString& chave);
// Digit 35 as a number (0 when none; 0 for model 59).
[[nodiscard]] int ExtrairTipoEmissaoChave(const QString& chave);
// The last digit; 0 when there is none.
[[nodiscard]] int ExtrairDigitoChave(const QString& chave);

// The trimmed number left-filled to nine and grouped by three: "1234" gives "000.001.234".
[[nodiscard]] QString FormatarNumeroDocumentoFiscal(const QString& numero);
