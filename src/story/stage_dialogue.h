// The dialogue of the nine stages, one page of three rows per text step. Rows
// are padded with a trailing space to an even byte count because the reveal
// shows two bytes at a time; an empty row is "".
#pragma once

#include <array>

// One page of a scene: the three rows shown together for one text step. write_scene passes all
// three rows of every page to add_story_line, empty ones included, so each page always adds
// exactly three lines to the script.
struct StoryPage {
  // Every row must be a string literal, and all three must be written out. A row left out would be
  // a null pointer, and the compile-time rows_fit check reads through each row, so the build would
  // fail. rows_fit also requires printable ASCII and an even length of at most 54 bytes. For
  // example, "Fine! Shuffle up, then! " is 24 bytes; without its trailing space it would be 23 and
  // fail.
  std::array<const char*, 3> rows;
};

namespace stage_dialogue {

// Pairs with the kStage1Prebattle step table, which must hold as many text steps as there are
// pages here (12). Adding or removing a page without a matching text step fails a static_assert.
// The fourth page follows the pause step that plays the falling sound, and the fifth follows the
// step that throws the sprites.
constexpr StoryPage kStage1PrebattleText[] = {
    {{"What a calm afternoon. Perfect for a nap. ", "", ""}},
    {{"Maybe a little solitaire first... ", "", ""}},
    {{"Hm? The clouds look strange today.", "", ""}},
    {{"Whoa! A card just fell out of the sky!", "The queen of clubs... and it's still warm?", ""}},
    {{"And now little critters are flying after it!", "Hey, come back! Those aren't yours! ", "...They took the whole stack with them. "}},
    {{"Fine. I'll follow the trail of cards. ", "", ""}},
    {{"Eek! Somebody is actually following me? ", "", ""}},
    {{"You there! Did you drop these cards?", "They've been raining on the whole village.", ""}},
    {{"Drop them? I caught them! Finders keepers.", "I've got a full house already, see? ", "Well, almost. I'm missing a few."}},
    {{"Those cards belong somewhere, you know. ", "Give them back and we can all go home.", ""}},
    {{"Only if you beat me in a duel!", "", ""}},
    {{"Fine! Shuffle up, then! ", "", ""}},
};

// Stage 1 post-battle, 16 pages for the 16 text steps of kStage1Postbattle. The sixth page is the
// first whose step puts Orrel's portrait on the right, and a name plate step follows it before the
// seventh.
constexpr StoryPage kStage1PostbattleText[] = {
    {{"Phew... that was closer than I'd like.", "", ""}},
    {{"Aww, I lost. My poor almost-full-house... ", "Okay, okay. Here are your cards.", ""}},
    {{"Thanks. Now, where did they all come from?", "Cards don't just fall out of the sky. ", ""}},
    {{"These ones do! They drizzle down every evening. ", "Ever since the big wind last week.", ""}},
    {{"A card drizzle... That's a new one. ", "Somebody up there must shuffle badly. ", ""}},
    {{"Badly? How rude.", "", ""}},
    {{"Who said that?", "", ""}},
    {{"Only a passing dealer. Pay me no mind.", "You play a decent hand, little one. ", ""}},
    {{"...Little one?", "", ""}},
    {{"Wait, are you the one dropping the cards? ", "", ""}},
    {{"Dropping? I prefer to call it sharing.", "If you want answers, follow the drizzle ", "all the way up the hill."}},
    {{"Don't go, Hollin! The hill folk play rough! ", "They never let anyone win on purpose. ", ""}},
    {{"Good. I don't want anyone to go easy. ", "", ""}},
    {{"Then I'll be waiting at the top.", "Bring your best hand. ", "And maybe a snack."}},
    {{"A snack? ...Hey, wait!", "Ugh, gone. Fine, uphill it is.", ""}},
    {{"She's already gone... ", "Can I at least keep the two of spades?", ""}},
};

// Stage 2 pre-battle, 7 pages. The bush rustles in kStage2Prebattle are pause steps and take no
// page, so the second and third pages each come right after a rustle. The fourth page belongs to
// the step that plays the bush sound at clock 1 as the speaker appears.
constexpr StoryPage kStage2PrebattleText[] = {
    {{"The card trail goes into the woods. ", "It's quiet here. A little too quiet.", ""}},
    {{"Who's there? Come out!", "", ""}},
    {{"I can hear you in the bushes, you know. ", "", ""}},
    {{"Wah! How did you know I was here?!", "", ""}},
    {{"You're not exactly quiet. ", "", ""}},
    {{"Hmph! You'll never get my lucky cards!", "", ""}},
    {{"Then I'll win them fair and square. ", "", ""}},
};

// Stage 2 post-battle, 3 pages. The third is spoken from the right by a step that has already
// emptied the left side.
constexpr StoryPage kStage2PostbattleText[] = {
    {{"My lucky cards weren't so lucky...", "", ""}},
    {{"Luck runs out. Practice doesn't.", "Which way did the drizzle go? ", ""}},
    {{"Up past the old mill, I think...", "Hey! At least say goodbye!", ""}},
};

// Stage 3 pre-battle, 13 pages. Length counts bytes, punctuation and spaces included, so a row
// that would end on an odd count gets a trailing space, as several rows here do.
constexpr StoryPage kStage3PrebattleText[] = {
    {{"The old mill. The wind up here is chilly. ", "The cards are piling up against the wall. ", ""}},
    {{"Those cards are mine. Step away.", "", ""}},
    {{"Yours? They came from the sky.", "I've been chasing them since this morning.", ""}},
    {{"You climbed the whole hill for them?", "", ""}},
    {{"Well, yes. My feet hurt, if you must know.", "So, are you the one dropping them?", ""}},
    {{"Certainly not! I sort them. ", "Every card in its proper suit and rank. ", "And you are messing up my piles."}},
    {{"Oops. Sorry about that. ", "", ""}},
    {{"Hmph. At least you apologize. ", "", ""}},
    {{"But a sorter must guard the sorted. ", "If you want to pass, beat me at cards.", "Five in a row, hearts before spades."}},
    {{"Is that a real rule?", "", ""}},
    {{"It is now. My mill, my rules. ", "", ""}},
    {{"Fair enough. Deal me in.", "", ""}},
    {{"Don't cry when your rows fill up. ", "I never deal gently.", ""}},
};

// Stage 3 post-battle, 2 pages, one for each text step of kStage3Postbattle.
constexpr StoryPage kStage3PostbattleText[] = {
    {{"Whew. You really don't deal gently. ", "Can I pass now? Please? ", "I'll leave your piles alone, promise. "}},
    {{"...Go. Before I change my mind. ", "", ""}},
};

// Stage 4 pre-battle, 11 pages. The first page is spoken from the right, following a title step
// that already marks the right side as speaking while that side is still empty.
constexpr StoryPage kStage4PrebattleText[] = {
    {{"Halt! Nobody crosses the bridge for free! ", "", ""}},
    {{"A toll? Since when? ", "", ""}},
    {{"Since today! The toll is one card.", "The rarest one you have.", ""}},
    {{"All my cards are ordinary cards.", "That's kind of the point of cards.", ""}},
    {{"Hmm. Then I'll take a game instead. ", "I've been guarding this bridge all day", "and nobody has played with me once. "}},
    {{"Oh, you're just bored!", "You could have simply asked.", ""}},
    {{"I like a good game, too.", "", ""}},
    {{"Really? You'll actually play? ", "", ""}},
    {{"Sure. But if I win, I cross for free. ", "And you tell me where the drizzle goes. ", ""}},
    {{"Deal! ...Er, not that kind of deal. ", "", ""}},
    {{"I mean: let's go! No holding back!", "", ""}},
};

// Stage 4 post-battle, 4 pages. The last one is spoken after the step that clears the left side.
constexpr StoryPage kStage4PostbattleText[] = {
    {{"That's a win. Now keep your side of it. ", "Where does the drizzle come from? ", ""}},
    {{"From the tower by the lake. Everyone knows. ", "", ""}},
    {{"I didn't know! Thanks, Tovi.", "Let's play again on my way back.", ""}},
    {{"...She said she'd come back. Really?", "", ""}},
};

// Stage 5 pre-battle, 6 pages. The first three are spoken with the right side empty. The ferry
// keeper first appears with the name plate step that comes just before the fourth page.
constexpr StoryPage kStage5PrebattleText[] = {
    {{"The lake. The tower must be across it.", "", ""}},
    {{"And no boat anywhere. Typical.", "", ""}},
    {{"Wait, is that rock... moving? ", "", ""}},
    {{"Rock? I am Gorrin, keeper of the ferry. ", "The ride costs one good game. ", ""}},
    {{"Everyone here wants a game, huh.", "", ""}},
    {{"You noticed? It is a very card-minded lake. ", "", ""}},
};

// Stage 5 post-battle, 9 pages. kStage5Postbattle keeps both portraits on screen through its
// closing fade.
constexpr StoryPage kStage5PostbattleText[] = {
    {{"And that's the ferry fare, paid in full.", "", ""}},
    {{"So, will you row me across? ", "I'd rather not swim.", ""}},
    {{"A deal is a deal. Climb aboard. ", "But be careful at the tower.", "The one down below plays for keeps. "}},
    {{"Good. So do I.", "Is it the dealer who wants snacks?", ""}},
    {{"Orrel? No, Orrel only lives there.", "", ""}},
    {{"Then who else lives there?", "", ""}},
    {{"Ah. You will see. If you are lucky. ", "", ""}},
    {{"I hate it when people say that. ", "Just row, please. ", ""}},
    {{"Rowing. Rowing. ", "", ""}},
};

// Stage 6 pre-battle, 14 pages, the most of any pre-battle scene except stage 9's 26. "The window
// is Orrel's. Orrel says " keeps its trailing space so that the row is 34 bytes, an even count.
constexpr StoryPage kStage6PrebattleText[] = {
    {{"The tower gate is locked tight. ", "Hello? Anybody home?", ""}},
    {{"Good evening. The tower is closed.", "", ""}},
    {{"Oh, a gatekeeper. Nice to meet you! ", "", ""}},
    {{"Polite. I like that. I am Lunde.", "", ""}},
    {{"I'm Hollin. I'm here about the drizzle. ", "", ""}},
    {{"Ah, the cards. The wind keeps stealing them ", "from the tower's top window.", ""}},
    {{"So it's not on purpose? ", "", ""}},
    {{"Not at all. It's quite embarrassing.", "", ""}},
    {{"Then why not close the window?", "", ""}},
    {{"The window is Orrel's. Orrel says ", "the room is stuffy with it shut.", ""}},
    {{"That's a silly reason to flood a village. ", "Let me in. I'll talk to Orrel myself. ", ""}},
    {{"Only players who beat me may go up. ", "", ""}},
    {{"Of course. Why did I even ask?", "", ""}},
    {{"Because you are polite. Shall we? ", "", ""}},
};

// Stage 6 post-battle, 7 pages, matched to the 7 text steps that come before kStage6Postbattle's
// closing fade.
constexpr StoryPage kStage6PostbattleText[] = {
    {{"That was a long game... ", "", ""}},
    {{"And a fine one. The gate is yours.", "", ""}},
    {{"Thanks, Lunde. Any advice?", "", ""}},
    {{"Bring patience. The stairs are long.", "", ""}},
    {{"How long? ", "...Wait, don't answer that. ", ""}},
    {{"Three hundred and twelve steps. ", "I counted them once. Never again. ", ""}},
    {{"I told you not to answer. ", "", ""}},
};

// Stage 7 pre-battle, 5 pages. The name plate step comes right before the second page, so the new
// speaker is named before speaking.
constexpr StoryPage kStage7PrebattleText[] = {
    {{"Three hundred... and twelve. Finally. ", "", ""}},
    {{"Another climber? Turn around! ", "Orrel is busy and wants no guests.", ""}},
    {{"I didn't climb all those stairs ", "just to turn around now.", ""}},
    {{"Then you'll have to get past me!", "", ""}},
    {{"Do you all practice that line together? ", "", ""}},
};

// Stage 7 post-battle, 7 pages. The last three are all spoken from the left, and the closing step
// also keeps the left side marked as speaking.
constexpr StoryPage kStage7PostbattleText[] = {
    {{"Ugh... fine, you win. Go on up. ", "", ""}},
    {{"You're just guarding Orrel's naps,", "aren't you? ", ""}},
    {{"Don't worry, I'll be polite.", "Mostly. ", ""}},
    {{"Just so you know, Orrel is strong.", "Really strong. Nobody has won in years. ", "Not even me. And I'm very good. "}},
    {{"Then it'll be a good game.", "", ""}},
    {{"Wish me luck! ", "", ""}},
    {{"And close that window!", "", ""}},
};

// Stage 8 pre-battle, 11 pages. kStage8Prebattle has no name plate step, and its first four pages
// are spoken with the right side empty.
constexpr StoryPage kStage8PrebattleText[] = {
    {{"The top of the tower. Cards everywhere! ", "And one very open window. ", ""}},
    {{"Orrel! I know you're in here! ", "", ""}},
    {{"The whole village is covered in cards.", "Pesk is keeping an entire full house! ", ""}},
    {{"Come out and explain yourself!", "", ""}},
    {{"You made it. And without the snack. ", "", ""}},
    {{"I'm not here to bring you snacks! ", "", ""}},
    {{"Pity. Then we'll have to play instead.", "", ""}},
    {{"If I win, you close the window", "and help me gather every single card. ", ""}},
    {{"And if I win, you stay for tea. ", "I haven't had a guest in ages.", ""}},
    {{"...That's not much of a threat. ", "But fine. I won't lose anyway.", ""}},
    {{"Then show me your best hand.", "", ""}},
};

// The ending, run as stage 8's post-battle scene by run_stage8_postbattle. Unlike the stage pages,
// the first row of each page is the speaker's name padded to six bytes ("Orrel ", "Hollin", "Dwyla
// "). The colour comes separately, from the speaker_type of the matching epilogue_text step, and
// the compile-time check does not compare the two. Name and type must therefore be kept in step by
// hand: every "Orrel " page pairs with the red type, "Hollin" with blue and "Dwyla " with green.
constexpr StoryPage kEpilogueText[] = {
    {{"Orrel ", "Well played. I haven't lost in years. ", ""}},
    {{"Hollin", "Then it was about time. ", "Now, about that window... "}},
    {{"Orrel ", "Yes, yes. Closed. No more drizzle.", "The village will dry out by morning."}},
    {{"Hollin", "And the cards that already fell?", ""}},
    {{"Orrel ", "We'll gather them together, as promised.", "Every last one. "}},
    {{"Hollin", "Found another one in the pond...", "How many cards did you even have? "}},
    {{"Hollin", "And why does this nine of hearts", "have a bite mark in the corner? "}},
    {{"Orrel ", "Ah. That would be Dwyla.", ""}},
    {{"Orrel ", "Dwyla lives in the cellar of the tower. ", "She is the one who plays for keeps. "}},
    {{"Orrel ", "She nibbles cards when she's hungry.", "That's why I always ask for snacks. "}},
    {{"Hollin", "So the snacks were never for you? ", ""}},
    {{"Orrel ", "Some of them were for me. ", "Most of them, if I'm honest."}},
    {{"Orrel ", "But she does get very grumpy. ", ""}},
    {{"Hollin", "I'd like to meet this Dwyla someday.", ""}},
    {{"Dwyla ", "...Did somebody say snacks? ", ""}},
    {{"Orrel ", "Oh dear. You woke her up. ", "Hollin, meet Dwyla. Dwyla, Hollin."}},
    {{"Hollin", "Hi! Sorry about all the noise.", ""}},
    {{"Orrel ", "She'll want a game, you know. ", "Dwyla always wants a game."}},
    {{"Hollin", "Then next time, I'll bring cookies. ", ""}},
    {{"Orrel ", "Bring a lot of cookies. ", ""}},
    {{"Hollin", "Deal. And this time, a real deal. ", ""}},
    {{"Orrel ", "Then go home and rest, card player. ", ""}},
    {{"Hollin", "See you soon, Orrel. You too, Dwyla!", ""}},
};

// Stage 9 pre-battle, 26 pages, one for each text step of kStage9Prebattle. No pause or sound step
// sits among those steps.
constexpr StoryPage kStage9PrebattleText[] = {
    {{"Back at the tower, with a basket of cookies.", "I promised, after all.", ""}},
    {{"Chocolate, oatmeal, and one with jam. ", "Nobody can say no to the jam one. ", ""}},
    {{"...Huh? The cellar door is open.", "", ""}},
    {{"Who's there? Who smells of cookies? ", "", ""}},
    {{"Oh! You're the one who beat Orrel!", "The card player from the village! ", ""}},
    {{"That's me. Hollin. Hello again. ", "", ""}},
    {{"I brought these for you...", "though the basket got a bit squashed. ", ""}},
    {{"Squashed cookies are still cookies! ", "But I can't just take them, you know. ", "Cellar rules: everything is won at cards. "}},
    {{"If you win, the cookies are a gift. ", "If I win, they're a prize. Simple.", ""}},
    {{"Either way you get the cookies? ", "", ""}},
    {{"Exactly. It's a very good rule. ", "I made it up myself.", ""}},
    {{"Orrel says I'm a sore winner. ", "", ""}},
    {{"Are you?", "", ""}},
    {{"Only a little. Mostly I'm hungry. ", "", ""}},
    {{"Is that why you chew on the cards?", "", ""}},
    {{"Only the nines. They taste the best.", "Don't ask me why. ", ""}},
    {{"I really wasn't going to ask. ", "", ""}},
    {{"Hmm. You don't look scared of me. ", "", ""}},
    {{"Everyone else runs from the cellar. ", "", ""}},
    {{"I climbed three hundred and twelve steps. ", "", ""}},
    {{"So a cellar is nothing, huh?", "I like you, Hollin. ", "Let's make this a game worth the cookies! "}},
    {{"That's the spirit!", "", ""}},
    {{"No going easy on me.", "", ""}},
    {{"I'll know if you do.", "", ""}},
    {{"I wasn't planning to. ", "", ""}},
    {{"Shuffle up, Dwyla!", "", ""}},
};

// Stage 9 post-battle, 11 pages. The fourth page comes right after the pause step that plays the
// stomach sound at clock 1.
constexpr StoryPage kStage9PostbattleText[] = {
    {{"Oh, that was fun! You really are good.", "I haven't played like that in ages. ", ""}},
    {{"You too! I thought I was done for ", "at least three times. ", ""}},
    {{"So the cookies are a gift, right? ", "A gift I can eat right now? ", ""}},
    {{"...That was my stomach. Sorry.", "", ""}},
    {{"Go ahead, they're all yours.", "Save the jam one for last.", ""}},
    {{"Mmm! Way better than the nine of hearts.", "Don't tell Orrel I said that. ", ""}},
    {{"Your secret is safe with me.", "", ""}},
    {{"Will you come back and play again?", "", ""}},
    {{"Only if you stop nibbling the deck. ", "", ""}},
    {{"Deal! A real deal, this time. ", "Next time bring twice as many cookies,", "and I'll let Orrel win a round. "}},
    {{"Ha! I'll see you soon, Dwyla. ", "", ""}},
};
}  // namespace stage_dialogue
