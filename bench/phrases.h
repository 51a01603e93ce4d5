/*
 * Holds fixed bot-style sentences for the benchmarks and builds from them a list of (voice, text)
 * pairs that alternates German and English. The two arrays can be read whole, while benchPhrases
 * cycles only through the first eight sentences of each, so its list repeats every sixteen
 * entries. Each pair carries a voice id, "gmw/de" or "gmw/en", beside the sentence.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

// Sentences of the kind bots say, written for the benchmarks: twenty English ones, twelve German.
inline const char* const kEnglishSentences[] = {
    "Hello, how can I help you today?",
    "You will find our prices on the offers page.",
    "We are open from nine to five, Monday to Friday.",
    "Just send us an email, and we will answer quickly.",
    "Delivery usually takes two to three working days.",
    "Thank you for your visit, and have a nice day!",
    "You can pay by invoice, direct debit or credit card.",
    "Our support team is happy to help with every product.",
    "She sells sea shells by the sea shore.",
    "The quick brown fox jumps over the lazy dog.",
    "Please call me back when you have a moment.",
    "All of our shops are closed on public holidays.",
    "Your order has been shipped and will arrive soon.",
    "Would you like to speak to one of our staff?",
    "Click the button below to start again.",
    "I am sorry, but I did not understand your question.",
    "The weather will be warm and sunny all week.",
    "Tell me what you are looking for, and I will show you the way.",
    "Every room has a view of the garden and the river.",
    "We will be glad to see you again next time.",
};
// benchPhrases reaches only the first eight of these twelve; the last four are used only where the
// array is read directly.
inline const char* const kGermanSentences[] = {
    "Hallo! Wie kann ich Ihnen weiterhelfen?",
    "Unsere Preise finden Sie auf der Seite Angebote.",
    "Sie erhalten für alle Produkte technische Unterstützung.",
    "Wir sind montags bis freitags von neun bis siebzehn Uhr für Sie da.",
    "Schreiben Sie uns einfach eine E-Mail, wir antworten schnell.",
    "Die Lieferung dauert in der Regel zwei bis drei Werktage.",
    "Vielen Dank für Ihren Besuch und einen schönen Tag noch!",
    "Zahlen können Sie bequem per Rechnung, Lastschrift oder Kreditkarte.",
    "Unser Geschäft ist an Feiertagen geschlossen.",
    "Bitte rufen Sie mich zurück, wenn Sie einen Moment Zeit haben.",
    "Das Wetter wird die ganze Woche warm und sonnig.",
    "Möchten Sie mit einem unserer Mitarbeiter sprechen?",
};

// Mixed German and English phrases (the first eight of each language), with the voice for each.
inline std::vector<std::pair<std::string, std::string>> benchPhrases(size_t count) {
    // An empty list comes back for a count of 0.
    std::vector<std::pair<std::string, std::string>> out;
    // Entries are made strictly in index order, so the alternation starts with German at index 0.
    for (size_t i = 0; i < count; ++i) {
        // Even indices take German and odd ones English, and both divide by two, so each pair of
        // entries speaks the same slot in both languages: i = 5 gives English sentence 2, and i =
        // 16 wraps to German sentence 0.
        if (i % 2 == 0)
            out.emplace_back("gmw/de", kGermanSentences[(i / 2) % 8]);
        else
            out.emplace_back("gmw/en", kEnglishSentences[(i / 2) % 8]);
    }
    // An odd count ends on a German entry, so German then has one phrase more than English; 100
    // gives 50 of each.
    return out;
}
